// The MDI bases: filter texts, typed cell input, saved layouts, the window-state protocol and the
// busy marks of long operations, sizing, the column chooser, and the list window's keys, search
// and filter window over a database.
#include "shell/protocol/tProtocolFixture.h"

#include "core/data/uDataContext.h"
#include "core/data/uDnDataSet.h"
#include "core/util/uExceptions.h"
#include "core/util/uMessageBox.h"
#include "core/util/uWindowNames.h"
#include "platform/cds/uClientDataSet.h"
#include "shell/console/uWindowServices.h"
#include "shell/mdi/uColumnSetupForm.h"
#include "shell/mdi/uCustomMDIGridForm.h"
#include "shell/mdi/uDnDBGrid.h"
#include "shell/mdi/uFormLayout.h"
#include "shell/mdi/uSetFilterForm.h"
#include "shell/mdi/uWindowBusy.h"
#include "shell/mdi/tStateWindow.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QSignalSpy>
#include <QTest>
#include <QElapsedTimer>
#include <QFrame>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QMainWindow>
#include <QMdiArea>
#include <QHeaderView>
#include <QMdiSubWindow>
#include <QScrollBar>

using namespace tProtocolFixture;

namespace tMdiForms {

// ---------------------------------------------------------------------------------------------
// Filter texts

TFilterRow Plain(const char* code, const char* type, int dec, const QString& from, const QString& to)
{
    TFilterRow r;
    r.Code = QString::fromLatin1(code);
    r.FieldType = QString::fromLatin1(type);
    r.FieldDec = dec;
    // A null QString becomes a null value, the sign of an end that was not given. A text of blanks
    // is passed on as text, so the tests can tell the two apart.
    r.Descr1 = from.isNull() ? cds::Value() : cds::Value(from);
    r.Descr2 = to.isNull() ? cds::Value() : cds::Value(to);
    return r;
}

// A reference row carries its range in the two ids and leaves the description values unset. An id
// of 0 means that the end is absent: (12, 0) gives "(C=12)" and (0, 15) gives "(C<=15)".
TFilterRow Reference(const char* code, int from, int to)
{
    TFilterRow r;
    r.Code = QString::fromLatin1(code);
    r.FieldType = QStringLiteral("N");
    r.TypeText = QStringLiteral("СПРАВОЧНИК.ТЕСТ");
    r.Id1 = from;
    r.Id2 = to;
    return r;
}

// A lone from value means equality for numbers, texts and references, but ">=" for a date; a lone
// to value gives "<=". Rows without a value add nothing, and the base filter comes last, joined
// with "and" only when some row gave a condition.
TEST(FilterText, RowsGiveTheConditionsOfTheList)
{
    // Amounts are shown with this separator between thousands, and the filter text must drop it:
    // the typed "1", separator, "000.00" becomes 1000.00.
    const QString nbsp = QString(cds::ThousandSeparator());
    struct TCase { QList<TFilterRow> Rows; QString Base; QString Expected; };
    const std::vector<TCase> cases = {
        {{Plain("C", "N", 2, QStringLiteral("5.00"), QStringLiteral("10.00"))}, {}, QStringLiteral("(C>=5.00) and (C<=10.00)")},
        {{Plain("C", "N", 2, QStringLiteral("1") + nbsp + QStringLiteral("000.00"), {})}, {}, QStringLiteral("(C=1000.00)")},
        {{Plain("C", "N", 2, {}, QStringLiteral("10.00"))}, {}, QStringLiteral("(C<=10.00)")},
        {{Plain("D", "D", 0, QStringLiteral("01/02/2008"), {})}, {}, QStringLiteral("(D>='01.02.2008')")},
        {{Plain("D", "D", 0, QStringLiteral("01.02.2008"), QStringLiteral("29.02.2008"))}, {},
         QStringLiteral("(D>='01.02.2008') and (D<='29.02.2008')")},
        {{Plain("T", "C", 0, QStringLiteral("O'Brien"), {})}, {}, QStringLiteral("(T='O''Brien')")},
        {{Plain("F", "L", 0, QStringLiteral("да"), {}), Plain("G", "L", 0, QStringLiteral("НЕТ"), {})}, {},
         QStringLiteral("(F='1') and (G='0')")},
        {{Reference("C", 12, 0)}, {}, QStringLiteral("(C=12)")},
        {{Reference("C", 12, 15)}, {}, QStringLiteral("(C>=12) and (C<=15)")},
        {{Reference("C", 0, 15)}, {}, QStringLiteral("(C<=15)")},
        {{Plain("C", "N", 2, QStringLiteral("  "), {}), Reference("R", 0, 0)}, QStringLiteral("(DEL_='0')"), QStringLiteral("(DEL_='0')")},
        {{Plain("C", "N", 2, QStringLiteral("5"), {})}, QStringLiteral("(DEL_='0')"), QStringLiteral("(C=5) and (DEL_='0')")},
        {{}, {}, QString()},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(FilterText::Build(c.Rows, c.Base), c.Expected);
}

// A text that is no number loses its blanks and becomes one quoted literal, so the brackets and
// the "or" typed in it stay part of the value and add no condition to the filter. A decimal comma
// becomes a point, as in -2.5.
TEST(FilterText, NumbersThatAreNotNumbersStayLiterals)
{
    EXPECT_EQ(FilterText::ValueText(QStringLiteral("N"), QStringLiteral("1) or (1=1")), QStringLiteral("'1)or(1=1'"));
    EXPECT_EQ(FilterText::ValueText(QStringLiteral("N"), QStringLiteral("-2,5")), QStringLiteral("-2.5"));
}

// The built text is given to a real data set, which has to parse it when the filter is switched
// on. Of 31 January, 1 February and 1 March only the middle date lies within 1 to 29 February, so
// one record is left.
TEST(FilterText, DatesAreWrittenSoThatTheFilterBinds)
{
    cds::ClientDataSet set;
    set.SetFieldDefs({{QStringLiteral("D"), cds::FieldType::Date}});
    set.CreateDataSet();
    for (const QDate& d : {QDate(2008, 1, 31), QDate(2008, 2, 1), QDate(2008, 3, 1)}) {
        set.Append();
        set.FieldByName(u"D")->SetValue(d);
        set.Post();
    }
    set.SetFilter(FilterText::Build({Plain("D", "D", 0, QStringLiteral("01/02/2008"), QStringLiteral("29.02.2008"))}, {}));
    ASSERT_NO_THROW(set.SetFiltered(true));
    EXPECT_EQ(set.RecordCount(), 1);
}

// The second argument is the caret's place in the text just typed, and the third receives its
// place in the reformatted text. In "1234.00" the caret stands at 4; the separator put in after
// the "1" pushes it to 5, still behind the digit "4".
TEST(FilterText, NumberCellTypedDigitByDigit)
{
    const QString g = QString(cds::ThousandSeparator());
    int caret = 0;
    EXPECT_EQ(FilterText::FormatNumberInput(QStringLiteral("1"), 1, &caret), QStringLiteral("1.00"));
    EXPECT_EQ(caret, 1);
    EXPECT_EQ(FilterText::FormatNumberInput(QStringLiteral("12.00"), 2, &caret), QStringLiteral("12.00"));
    EXPECT_EQ(caret, 2);
    EXPECT_EQ(FilterText::FormatNumberInput(QStringLiteral("123.00"), 3, &caret), QStringLiteral("123.00"));
    EXPECT_EQ(FilterText::FormatNumberInput(QStringLiteral("1234.00"), 4, &caret), QStringLiteral("1") + g + QStringLiteral("234.00"));
    EXPECT_EQ(caret, 5);
    // A third decimal is dropped; leading zeros and lone minus stay as typed.
    EXPECT_EQ(FilterText::FormatNumberInput(QStringLiteral("5.123"), 5, &caret), QStringLiteral("5.12"));
    EXPECT_EQ(FilterText::FormatNumberInput(QStringLiteral("0.5"), 3, &caret), QStringLiteral("0.5"));
    EXPECT_EQ(FilterText::FormatNumberInput(QStringLiteral("-"), 1, &caret), QStringLiteral("-"));
}

// The two stages differ on purpose: FormatDateInput lets "31.02.2008" and "15.12.202" stand,
// because a date being typed passes through such texts, while NormalizedDate answers both with an
// empty text once the cell is left.
TEST(FilterText, DateCellKeepsWhatADateIsMadeOf)
{
    // While typed: digits and separators, up to a four-digit year; nothing is refused half-way.
    struct TTyped { const char* Text; const char* Shown; };
    for (const TTyped& c : {TTyped{"12.0a", "12.0"}, TTyped{"15.12.202", "15.12.202"}, TTyped{"15.12.2026", "15.12.2026"},
                            TTyped{"31.02.2008", "31.02.2008"}, TTyped{"15122026", "15122026"},
                            TTyped{"15.12.20261", "15.12.2026"}, TTyped{"29/02/2008", "29/02/2008"}})
        EXPECT_EQ(FilterText::FormatDateInput(QString::fromLatin1(c.Text)), QString::fromLatin1(c.Shown)) << c.Text;
    // When the cell is left: a date with a four-digit year, with or without separators.
    struct TLeft { const char* Text; const char* Date; };
    for (const TLeft& c : {TLeft{"15.12.2026", "15.12.2026"}, TLeft{"15122026", "15.12.2026"}, TLeft{"15/12/2026", "15.12.2026"},
                           TLeft{"1.2.2026", "01.02.2026"}, TLeft{"29.02.2008", "29.02.2008"}, TLeft{"31.02.2008", ""},
                           TLeft{"15.12.202", ""}, TLeft{"15.12.26", ""}, TLeft{"1512202", ""}, TLeft{"..", ""}})
        EXPECT_EQ(FilterText::NormalizedDate(QString::fromLatin1(c.Text)), QString::fromLatin1(c.Date)) << c.Text;
    // The filter text normalises a date by itself, so eight digits without separators still give a
    // quoted date with points.
    EXPECT_EQ(FilterText::ValueText(QStringLiteral("D"), QStringLiteral("15122026")), QStringLiteral("'15.12.2026'"));
    // A text column takes a Cyrillic letter, while a number column refuses a Latin one.
    EXPECT_TRUE(FilterText::AllowedChar(QStringLiteral("C"), QChar(0x0416)));
    EXPECT_FALSE(FilterText::AllowedChar(QStringLiteral("N"), QLatin1Char('a')));
}

// ---------------------------------------------------------------------------------------------
// Layout texts

TEST(FormLayoutText, ItemsAndRectangles)
{
    // Item names are found whatever their case. An item without a value, and one whose closing
    // bracket is lost, give no number at all rather than 0, so a caller can tell a missing size
    // from a real one.
    const QStringList items = FormLayout::ParseItems(QStringLiteral("[Top=10][left=20][Height=][Width=70"));
    EXPECT_EQ(FormLayout::IntItem(items, QStringLiteral("TOP")), 10);
    EXPECT_EQ(FormLayout::IntItem(items, QStringLiteral("Left")), 20);
    EXPECT_FALSE(FormLayout::IntItem(items, QStringLiteral("Height")).has_value());
    EXPECT_FALSE(FormLayout::IntItem(items, QStringLiteral("Width")).has_value());   // cut off
    // A rectangle wider than the area moves left to end at its edge, or to 0 and is narrowed.
    EXPECT_EQ(FormLayout::FitRect(QRect(500, 10, 400, 300), 600, 800), QRect(400, 10, 400, 300));
    // FitRect takes the area's height before its width: 600 high, 800 wide. The rectangle of 900
    // starts at 50, does not fit even from 0, and is cut to 800.
    EXPECT_EQ(FormLayout::FitRect(QRect(50, 10, 900, 300), 600, 800), QRect(0, 10, 800, 300));
    // Downwards the rule is another: 400 + 300 passes 600, and the rectangle goes to the top and
    // takes the whole height of 600, where the sideways case above kept its width of 400.
    EXPECT_EQ(FormLayout::FitRect(QRect(10, 400, 300, 300), 600, 800), QRect(10, 0, 300, 600));
    // With true as the second argument the old column name INDEX is read as INDX, and JoinColumns
    // then writes the new name. With false the name stays as stored. A width of 0 is kept as a
    // value, not dropped.
    const auto columns = FormLayout::ParseColumns(QStringLiteral("[DOCDATE_=80][INDEX=60][IDDESCR_IDKONTR_=0]"), true);
    ASSERT_EQ(columns.size(), 3);
    EXPECT_EQ(columns[1].Field, QStringLiteral("INDX"));
    EXPECT_EQ(columns[2].Width, 0);
    EXPECT_EQ(FormLayout::JoinColumns(columns), QStringLiteral("[DOCDATE_=80][INDX=60][IDDESCR_IDKONTR_=0]"));
    EXPECT_EQ(FormLayout::ParseColumns(QStringLiteral("[INDEX=60]"), false)[0].Field, QStringLiteral("INDEX"));
}

// The forms read and write their layouts in a table that is handed over through a global setter.
// Here it is a data set in memory, so a test can look at the stored texts directly. TearDown takes
// the table back before the fixture's members are destroyed; otherwise the global would point at a
// dead data set.
class Layouts : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // These windows work without a configuration.
        SetDnDataContext(nullptr);
        Settings.SetFieldDefs({{QStringLiteral("FORMNAME_"), cds::FieldType::String, 128},
                               {QStringLiteral("FORMPOSITION_"), cds::FieldType::String, 128},
                               {QStringLiteral("FORMCOLUMNS_"), cds::FieldType::String, 1024},
                               {QStringLiteral("FORMCOLOTHER_"), cds::FieldType::String, 512},
                               {QStringLiteral("FORMCOLOTHERDOP_"), cds::FieldType::String, 512},
                               {QStringLiteral("FORMCOLOTHERDP_"), cds::FieldType::String, 512}});
        Settings.CreateDataSet();
        Settings.SetIndexFieldNames(QStringLiteral("FORMNAME_"));
        SetFormSettingsTable(&Settings);
        Data.SetFieldDefs({{QStringLiteral("A"), cds::FieldType::String, 10},
                           {QStringLiteral("B"), cds::FieldType::Integer},
                           {QStringLiteral("C"), cds::FieldType::String, 20}});
        Data.CreateDataSet();
        Data.Append();
        Data.FieldByName(u"A")->SetValue(QStringLiteral("x"));
        Data.Post();
        // Whether the last window was maximised is kept outside the single form, so it is reset
        // here; a state left by an earlier test could otherwise change the geometry that these
        // tests compare.
        TCustomMDIForm::SetLastWindowMaximized(false);
    }
    void TearDown() override { SetFormSettingsTable(nullptr); }
    // The forms made here share the name LIST_1_, so what one form stores the next one finds in
    // the same row.
    std::unique_ptr<TCustomMDIGridForm> NewForm()
    {
        auto f = std::make_unique<TCustomMDIGridForm>(nullptr, QStringLiteral("Список"), 3, QStringLiteral("LIST_1_"), QString(),
                                                      QString(), 0);
        // The unique_ptr owns the form. If closing also deleted it, the pointer would delete it a
        // second time.
        f->setAttribute(Qt::WA_DeleteOnClose, false);
        f->ctDBGrid->SetDataSet(&Data);
        return f;
    }
    // Moves the settings table to the row of LIST_1_ and reads one of its columns. A missing row
    // is reported by the expectation as a failure of the calling test.
    QString Stored(const char* column)
    {
        EXPECT_TRUE(Settings.Locate(QStringLiteral("FORMNAME_"), {cds::Value(QStringLiteral("LIST_1_"))}));
        return Settings.FieldByName(QString::fromLatin1(column))->AsString();
    }
    cds::ClientDataSet Settings, Data;
};

// Without a stored row the load answers false, puts the window at (10, 10) and keeps the size it
// already had. IsDoResizeGrid stays on, since no stored columns have taken over the grid.
TEST_F(Layouts, FirstOpeningHasNoRowAndTheDefaultPlace)
{
    auto f = NewForm();
    f->resize(300, 200);
    EXPECT_FALSE(f->LoadFormSettings());
    EXPECT_EQ(f->geometry().topLeft(), QPoint(10, 10));
    EXPECT_EQ(f->size(), QSize(300, 200));
    EXPECT_TRUE(f->IsDoResizeGrid);
    EXPECT_EQ(f->SaveFormName, QStringLiteral("LIST_1_"));
}

// The text holds top before left and height before width, the reverse of setGeometry: (30, 20,
// 400, 300) is stored as Top=20, Left=30, Height=300, Width=400. The first form is gone before the
// second loads, so the values can come only from the table.
TEST_F(Layouts, PositionAndColumnsRoundTrip)
{
    {
        auto f = NewForm();
        f->setGeometry(30, 20, 400, 300);
        f->ctDBGrid->ClearColumns();
        f->ctDBGrid->AddColumn(QStringLiteral("C"), 120);
        f->ctDBGrid->AddColumn(QStringLiteral("A"), 45);
        f->SaveFormSettings();
    }
    EXPECT_EQ(Stored("FORMPOSITION_"), QStringLiteral("[Top=20][Left=30][Height=300][Width=400]"));
    EXPECT_EQ(Stored("FORMCOLUMNS_"), QStringLiteral("[C=120][A=45]"));
    auto f = NewForm();
    ASSERT_TRUE(f->LoadFormSettings());
    EXPECT_EQ(f->geometry(), QRect(30, 20, 400, 300));
    const auto columns = f->ctDBGrid->Columns();
    ASSERT_EQ(columns.size(), 2);
    EXPECT_EQ(columns[0].FieldName, QStringLiteral("C"));
    EXPECT_EQ(columns[0].Width, 120);
    EXPECT_EQ(columns[1].FieldName, QStringLiteral("A"));
    // Once stored columns are loaded the flag goes off, unlike on a first opening.
    EXPECT_FALSE(f->IsDoResizeGrid);
    // A grid with the marker column only keeps the old column text.
    f->ctDBGrid->ClearColumns();
    f->SaveFormSettings();
    EXPECT_EQ(Stored("FORMCOLUMNS_"), QStringLiteral("[C=120][A=45]"));
}

// A width the program fitted is stored as none: the list fits its next opening's rows (a journal
// first opened empty kept its titles' widths and cut every amount once entries came). A column the
// user sized by its title's edge keeps that width.
TEST_F(Layouts, AFittedWidthIsStoredAsNoneAndTheUsersWidthAsItIs)
{
    Data.Append();
    Data.FieldByName(u"C")->SetValue(QStringLiteral("Длинная строка"));
    Data.FieldByName(u"A")->SetValue(QStringLiteral("y"));
    Data.Post();
    // The layout row is written by hand with widths of 0, which is how a column without a width of
    // its own is stored.
    Settings.Append();
    Settings.FieldByName(u"FORMNAME_")->SetValue(QStringLiteral("LIST_1_"));
    Settings.FieldByName(u"FORMCOLUMNS_")->SetValue(QStringLiteral("[C=0][A=0]"));
    Settings.Post();
    auto f = NewForm();
    f->resize(600, 300);
    f->show();
    ASSERT_TRUE(f->LoadFormSettings());
    TDnDBGrid* grid = f->ctDBGrid;
    ASSERT_EQ(grid->ColumnCount(), 2);
    // Data columns count from 1, as index 0 is the marker column. A stored 0 does not hide "C" but
    // makes the grid fit it, so the long text of the second row must have room.
    EXPECT_GE(grid->ColumnWidth(1), grid->TextWidth(QStringLiteral("Длинная строка")));
    // Saving straight after the fit must not turn the fitted width into a number, or the next
    // opening would keep it whatever rows it then had.
    f->SaveFormSettings();
    EXPECT_EQ(Stored("FORMCOLUMNS_"), QStringLiteral("[C=0][A=0]"));
    // The user drags the right edge of "C"'s title 40 pixels to the right.
    QHeaderView* header = grid->horizontalHeader();
    // The header counts its sections in the model's order, which need not be the order of the
    // grid's column list, so index 1 is translated through its field.
    const int logical = grid->Model()->ColumnOfField(grid->FieldOfIndex(1));
    // The last pixel that still belongs to this section; a press so near the border takes the edge
    // for a resize instead of clicking the title.
    const int edge = header->sectionViewportPosition(logical) + header->sectionSize(logical) - 1;
    const int before = header->sectionSize(logical);
    const int y = header->height() / 2;
    QTest::mousePress(header->viewport(), Qt::LeftButton, {}, QPoint(edge, y));
    QTest::mouseMove(header->viewport(), QPoint(edge + 40, y));
    QTest::mouseRelease(header->viewport(), Qt::LeftButton, {}, QPoint(edge + 40, y));
    // Makes sure that the simulated drag really resized the section; without that the comparison
    // of the stored text below would prove nothing about a user's width.
    ASSERT_EQ(header->sectionSize(logical), before + 40);
    f->SaveFormSettings();
    // Only "C" now has a width of its own. "A" was fitted and never dragged, so it is still stored
    // as 0.
    EXPECT_EQ(Stored("FORMCOLUMNS_"), QStringLiteral("[C=%1][A=0]").arg(before + 40));
}

// For a window with tag 6 the width of ctPanelEntries goes into the position text as PanelWidth.
// The panel is then narrowed to 100, so the 240 found after the load can only come from the stored
// text.
TEST_F(Layouts, ExtraPanelSizesByTheWindowsKind)
{
    auto f = NewForm();
    f->SetTag(6);
    auto* panel = new QFrame(f.get());
    panel->setObjectName(QStringLiteral("ctPanelEntries"));
    panel->resize(240, 50);
    f->setGeometry(10, 10, 500, 300);
    f->SaveFormSettings();
    EXPECT_EQ(Stored("FORMPOSITION_"), QStringLiteral("[Top=10][Left=10][Height=300][Width=500][PanelWidth=240]"));
    panel->resize(100, 50);
    f->LoadFormSettings();
    EXPECT_EQ(panel->width(), 240);
}

// ---------------------------------------------------------------------------------------------
// The frame

TEST(MdiFrame, ConstructionArguments)
{
    // Unusable arguments fall back: the image index -1 becomes 0, and a name of blanks gives way
    // to "CustomMDIForm". The layout name follows the object name unless one is given, as REFFORM
    // is for the second window.
    TCustomMDIForm a(nullptr, QStringLiteral("Окно"), -1, QStringLiteral("  "), QString(), QStringLiteral("f.txt"), 7);
    EXPECT_EQ(a.ImageIndex, 0);
    EXPECT_EQ(a.objectName(), QStringLiteral("CustomMDIForm"));
    EXPECT_EQ(a.SaveFormName, QStringLiteral("CustomMDIForm"));
    EXPECT_EQ(a.windowTitle(), QStringLiteral("Окно"));
    EXPECT_EQ(a.DnMDITag, 7);
    EXPECT_TRUE(a.CanClose);
    TCustomMDIForm b(nullptr, QString(), 4, QStringLiteral("REF_12_"), QStringLiteral("REFFORM"), QString(), 0);
    EXPECT_EQ(b.objectName(), QStringLiteral("REF_12_"));
    EXPECT_EQ(b.SaveFormName, QStringLiteral("REFFORM"));
    EXPECT_NE(b.findChild<QMenuBar*>(QStringLiteral("ctActionMainMenuBar")), nullptr);
    EXPECT_NE(b.findChild<QWidget*>(QStringLiteral("ctPanelBottom")), nullptr);
}

// The codes are read by their decimal digits: the last is 1 for an active window and 0 for one
// that is left, 10 marks it busy and 100 locks it. Leaving disables the actions and keeps their
// former state in the property "Tag", 2 for enabled and 1 for disabled; activation restores them
// from there.
TEST(MdiFrame, WindowStateKeepsTheActionsStates)
{
    TCustomMDIForm f(nullptr, QStringLiteral("Окно"), 0, QStringLiteral("W_1_"), QString(), QString(), 0);
    auto* list = new QObject(&f);
    list->setObjectName(QStringLiteral("ActionList1"));
    auto* on = new QAction(QStringLiteral("a"), list);
    auto* off = new QAction(QStringLiteral("b"), list);
    off->setEnabled(false);
    f.WMWindowState(0);
    EXPECT_FALSE(on->isEnabled());
    EXPECT_EQ(on->property("Tag").toInt(), 2);
    EXPECT_EQ(off->property("Tag").toInt(), 1);
    f.WMWindowState(1);
    // Restoring is not the same as enabling everything: the second action had tag 1 and stays
    // disabled.
    EXPECT_TRUE(on->isEnabled());
    EXPECT_FALSE(off->isEnabled());
    // A lock disables without touching the stored states; the next activation restores them.
    off->setEnabled(true);
    // The second action was enabled while the window was active, so leaving it again must record 2
    // in place of the old 1.
    f.WMWindowState(0);
    EXPECT_EQ(off->property("Tag").toInt(), 2);
    f.WMWindowState(100);
    EXPECT_FALSE(on->isEnabled());
    // The lock meets actions that are already disabled. If it recorded their state anew, the tag
    // would become 1 and the next activation would leave them disabled for good.
    EXPECT_EQ(on->property("Tag").toInt(), 2);
    f.WMWindowState(1);
    EXPECT_TRUE(on->isEnabled());
    EXPECT_TRUE(off->isEnabled());
    // Busy: the window refuses to close until the code with the active digit arrives.
    f.WMWindowState(10);
    EXPECT_FALSE(f.CanClose);
    EXPECT_FALSE(f.FormCloseQuery());
    f.WMWindowState(11);
    EXPECT_TRUE(f.CanClose);
    // A write in progress refuses the close by itself, although CanClose is true again by now.
    f.IsWriteProcess = true;
    EXPECT_FALSE(f.FormCloseQuery());
}

using tMdiStates::TStateWindow;

// TWindowBusy marks one window busy and locks another for as long as the object lives. The three
// cases end that life at the end of the block, by an exception, and after the busy window has been
// deleted; in all of them the locked list must be released with its commands as they were.
TEST(MdiFrame, ABusyWindowAndTheWindowItLocksComeBackOnEveryWayOut)
{
    enum class TWayOut { End, Exception, BusyWindowGone };
    struct TCase { const char* Name; TWayOut Way; };
    const TCase cases[] = {{"the end", TWayOut::End}, {"an exception", TWayOut::Exception},
                           {"the busy window gone", TWayOut::BusyWindowGone}};
    QMainWindow main;
    main.setObjectName(QStringLiteral("AppConsoleForm"));
    main.setCentralWidget(new QMdiArea(&main));
    main.resize(1000, 700);
    main.show();
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TStateWindow list(QStringLiteral("LIST_1_"));
        ASSERT_TRUE(list.CommandsAsTheyWere());
        TStateWindow form(QStringLiteral("LIST_1__DOCUMENT_5_"));
        // The list, active from its opening, is left for the form: its commands wait.
        EXPECT_FALSE(list.On->isEnabled());
        try {
            // The object belongs to the try block, so its destructor has run before the checks
            // below, also when the exception is thrown: unwinding destroys it before the handler
            // is entered.
            const TWindowBusy busy(form.Form, list.Form);
            EXPECT_FALSE(form.Closes());
            EXPECT_FALSE(list.Closes());
            EXPECT_FALSE(list.On->isEnabled());
            if (c.Way == TWayOut::Exception)
                throw EDnError(QStringLiteral("сбой"));
            // The window goes while the object still refers to it. The destructor must then leave
            // the dead window alone and still unlock the list.
            if (c.Way == TWayOut::BusyWindowGone)
                delete form.Form.data();
        } catch (const EDnError&) {
        }
        EXPECT_TRUE(list.Closes());
        EXPECT_TRUE(list.CommandsAsTheyWere());
        EXPECT_FALSE(list.Form->IsLocked);
        // The form is held by a QPointer, which turns null when its window is deleted, so the
        // later steps can ask whether there is still a form to check.
        EXPECT_EQ(bool(form.Form), c.Way != TWayOut::BusyWindowGone);
        if (form.Form) {
            EXPECT_TRUE(form.Closes());
            EXPECT_TRUE(form.CommandsAsTheyWere());
        }
        // In the third case this pointer is already null, and deleting a null pointer does
        // nothing.
        delete form.Form.data();
        delete list.Form.data();
        // Works off the states still queued for the two deleted windows, so the next case starts
        // with an empty queue.
        WindowServices()->PostWindowStateMessages(true);
    }
}

// A window whose idle step hides a page its state does not need.
class TIdleWindow : public TCustomMDIForm
{
public:
    explicit TIdleWindow(const QString& name) : TCustomMDIForm(nullptr, name, 0, name, QString(), QString(), 0)
    {
        Extra = new QWidget(ctPanelMain);
    }
    // The run is counted after the base step. Hiding the page here gives the test a visible effect
    // of the idle step to look for besides the count.
    void ApplicationEvents1Idle() override
    {
        TCustomMDIForm::ApplicationEvents1Idle();
        ++Runs;
        Extra->hide();
    }
    QWidget* Extra = nullptr;
    int Runs = 0;
};

TEST(MdiFrame, TheIdleStepRunsAsTheWindowOpensNotATickLater)
{
    QMainWindow main;
    main.setObjectName(QStringLiteral("AppConsoleForm"));
    main.setCentralWidget(new QMdiArea(&main));
    main.resize(1000, 700);
    main.show();
    QPointer<TIdleWindow> form = new TIdleWindow(QStringLiteral("IDLE_1_"));
    form->ShowInMainWindow();
    // the events due now, not the idle timer's tick
    QCoreApplication::processEvents();
    // The step may run more than once while the events are processed; what matters is that it ran
    // before any wait for a timer.
    EXPECT_GE(form->Runs, 1);
    EXPECT_FALSE(form->Extra->isVisible());
    delete form.data();
    WindowServices()->PostWindowStateMessages(true);
}

// The width is worked out from the panels: 300 + 210 = 510 with the main panel alone, 300 + 200 +
// 210 = 710 with the filter panel beside it. For a report parameter form whose filter is hidden it
// is 300 + 10 = 310.
TEST(MdiFrame, FitToMainPanel)
{
    TCustomMDIForm f(nullptr, QStringLiteral("Окно"), 0, QStringLiteral("W_2_"), QString(), QString(), 0);
    f.move(0, 0);
    f.ctPanelMain->resize(300, 200);
    f.FitToMainPanel();
    EXPECT_EQ(f.width(), 510);
    auto* filter = new QFrame(&f);
    filter->setObjectName(QStringLiteral("ctPanelFilter"));
    filter->resize(200, 100);
    // The main panel is put back to 300 before the next call, so the expected width is again
    // counted from the same start and not from what the previous fit left.
    f.ctPanelMain->resize(300, 200);
    f.FitToMainPanel();
    EXPECT_EQ(f.width(), 710);
    f.setProperty("IsReportParameterForm", true);
    filter->hide();
    f.ctPanelMain->resize(300, 200);
    f.FitToMainPanel();
    EXPECT_EQ(f.width(), 310);
}

// The bars are taken in the order of their left edges, not of their creation: "second" at 95 comes
// before the action bar at 300, so it moves to 0 and the action bar follows 12 pixels behind it.
// The order of the moves before the call is therefore what decides the result.
TEST(MdiFrame, ToolBarsLineUpByTheirLeftEdges)
{
    TCustomMDIForm f(nullptr, QStringLiteral("Окно"), 0, QStringLiteral("W_3_"), QString(), QString(), 0);
    (new QObject(&f))->setObjectName(QStringLiteral("ctActionManager"));
    auto* second = new QToolBar(f.ControlBar1);
    second->setObjectName(QStringLiteral("second"));
    f.ctActionToolBar->move(300, 0);
    second->move(95, 0);
    auto* twin = new QToolBar(f.ControlBar1);
    twin->move(95, 0);
    f.ctActionToolBar->resize(50, 20);
    second->resize(40, 20);
    twin->resize(40, 20);
    f.ArrangeToolBars();
    EXPECT_EQ(second->x(), 0);
    // The width is read from the bar rather than written as 40, since the arrangement may give the
    // bar another size.
    EXPECT_EQ(f.ctActionToolBar->x(), second->width() + 12);
    EXPECT_EQ(twin->x(), 95);   // same left edge as one taken before: not moved
}

// ---------------------------------------------------------------------------------------------
// The column chooser

TEST(ColumnChooser, ResultTellsWhetherTheListChanged)
{
    // The second argument of EditColumnSetup is how many columns from the start of the list are
    // ticked. It answers 1 when the columns changed and 2 when they did not.
    const QStringList all = {QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")};
    // The runner takes the place of the dialog's own run, so the test works the form directly and
    // nobody has to answer it. The runner found here is kept and put back at the end, because the
    // setting outlives the test.
    auto previous = SetColumnSetupRunner([](TColumnSetupForm& f) {
        f.cmdSaveExecute();
        return f.result();
    });
    QStringList list = all;
    // Saved without a change the result is 2, but the list is still cut to the ticked columns: of
    // A, B, C with two ticked, A and B remain.
    EXPECT_EQ(EditColumnSetup(list, 2, nullptr), 2);
    EXPECT_EQ(list, QStringList({QStringLiteral("A"), QStringLiteral("B")}));
    SetColumnSetupRunner([](TColumnSetupForm& f) {
        // "B" moves above "A", and "C", still at index 2, is ticked. Order and number both change,
        // so the answer is 1 with B, A, C.
        f.ctCheckListBoxColumns->setCurrentRow(1);
        f.cmdMoveUpExecute();
        f.ctCheckListBoxColumns->item(2)->setCheckState(Qt::Checked);
        f.cmdSaveExecute();
        return f.result();
    });
    list = all;
    EXPECT_EQ(EditColumnSetup(list, 2, nullptr), 1);
    EXPECT_EQ(list, QStringList({QStringLiteral("B"), QStringLiteral("A"), QStringLiteral("C")}));
    SetColumnSetupRunner([](TColumnSetupForm& f) {
        f.reject();
        return f.result();
    });
    list = all;
    // A cancelled dialog also answers 2, yet leaves the list whole: "C" is still there although
    // only one column was ticked. A caller cannot take the result 2 to mean that the list was cut.
    EXPECT_EQ(EditColumnSetup(list, 1, nullptr), 2);
    EXPECT_EQ(list, all);
    SetColumnSetupRunner(std::move(previous));
}

TEST(ColumnChooser, NothingTickedKeepsTheDialogOpen)
{
    TColumnSetupForm f(nullptr, {QStringLiteral("A")}, 0, nullptr);
    TScriptedMessageBoxes boxes({IDOK});
    f.cmdSaveExecute();
    // The save was refused with a message, so the dialog has neither been accepted nor closed with
    // a result.
    EXPECT_EQ(f.result(), 0);
    ASSERT_EQ(boxes.Asked().size(), 1u);
    EXPECT_EQ(boxes.Asked()[0].Text, QStringLiteral("Не выбрана ни одна колонка!"));
    EXPECT_EQ(boxes.Asked()[0].Caption, QStringLiteral("Невозможно закрыть форму!"));
    // Dragging item 2 onto item 0 puts it first with its tick mark.
    TColumnSetupForm g(nullptr, {QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")}, 3, nullptr);
    g.ctCheckListBoxColumns->item(2)->setCheckState(Qt::Unchecked);
    // The item keeps its unticked state on the way, and the selection goes with it to row 0.
    g.MoveItem(2, 0);
    EXPECT_EQ(g.ctCheckListBoxColumns->item(0)->text(), QStringLiteral("C"));
    EXPECT_EQ(g.ctCheckListBoxColumns->item(0)->checkState(), Qt::Unchecked);
    EXPECT_EQ(g.ctCheckListBoxColumns->currentRow(), 0);
}

// ---------------------------------------------------------------------------------------------
// List windows over a database

class ListWindow : public TProtocolTest
{
protected:
    void SetUp() override
    {
        TProtocolTest::SetUp();
        // The rows are chosen for the tests below: two names that differ in the case of their
        // first letter, flags '1', '0' and the odd 'x', amounts on both sides of 10, and a fourth
        // row marked in DEL_, which the base filter leaves out.
        Ctx->Exec({QStringLiteral("INSERT INTO SPR0101 (ID_, CODE_, DESCR_, ISOUT_, AMOUNT_, DEL_) VALUES (1, '01', 'Альфа', '1', 5, '0')"),
                   QStringLiteral("INSERT INTO SPR0101 (ID_, CODE_, DESCR_, ISOUT_, AMOUNT_, DEL_) VALUES (2, '02', 'Бета', '0', 7.5, '0')"),
                   QStringLiteral("INSERT INTO SPR0101 (ID_, CODE_, DESCR_, ISOUT_, AMOUNT_, DEL_) VALUES (3, '03', 'альфа-2', 'x', 12, '0')"),
                   QStringLiteral("INSERT INTO SPR0101 (ID_, CODE_, DESCR_, ISOUT_, AMOUNT_, DEL_) VALUES (4, '04', 'Гамма', '0', 1500, '1')")});
        Book = std::make_unique<TTestBook>();
        ASSERT_TRUE(Book->Valid);
        Book->SetIndexFields(QStringLiteral("_CODE_"));
        // A plain window plays the main one. It carries the object name AppConsoleForm and an MDI
        // area, and the windows opened by the tests appear in that area.
        Main = new QMainWindow;
        Main->setObjectName(QStringLiteral("AppConsoleForm"));
        Main->setCentralWidget(new QMdiArea(Main));
        Main->resize(1000, 700);
        Main->show();
        Form = new TCustomMDIGridForm(nullptr, QStringLiteral("Список"), 0, QStringLiteral("LIST_7_"), QString(), QString(), 0);
        Form->SetGridDataSet(Book->MainDataSet);
        Form->ctDBGrid->ClearColumns();
        Form->ctDBGrid->AddColumn(QStringLiteral("CODE_"), 40);
        Form->ctDBGrid->AddColumn(QStringLiteral("DESCR_"), 100);
        Form->ctDBGrid->AddColumn(QStringLiteral("ISOUT_"), 30);
        Form->ShowInMainWindow();
        Book->First();
        Form->ctDBGrid->SyncFromDataSet();
    }
    // The order matters: the main window takes the list with it while the book still holds the
    // data set the grid shows. The events are then worked off, and only after that do the book and
    // the database of the base fixture go.
    void TearDown() override
    {
        delete Main;
        QApplication::processEvents();
        Book.reset();
        TProtocolTest::TearDown();
    }
    // Processes events until the condition holds (at most a few seconds).
    template <typename F>
    bool WaitFor(F condition)
    {
        QElapsedTimer t;
        t.start();
        while (!condition() && t.elapsed() < 5000)
            QApplication::processEvents(QEventLoop::AllEvents, 20);
        // The condition is asked once more, so the answer is right also when the time ran out just
        // as it came true.
        return condition();
    }
    QString Current(const char* column) { return Book->GetFieldValue(QLatin1Char('_') + QString::fromLatin1(column)).toString(); }
    std::unique_ptr<TTestBook> Book;
    QMainWindow* Main = nullptr;
    // The window may close and delete itself during a test; the pointer then turns null, which is
    // what the tests wait for.
    QPointer<TCustomMDIGridForm> Form;
};

// Without the case option "альфа" finds "Альфа" in row 1 and then, as a part of the text,
// "альфа-2" in row 3. A search that finds nothing more says so and leaves the list on the last
// match.
TEST_F(ListWindow, SearchFromTheTopThenTheNextMatch)
{
    Form->ctDBGrid->SetSelectedIndex(2);
    Form->ctFindDialog->SetFindText(QStringLiteral("альфа"));
    // The tag 1 makes the search begin at the top. It is set only once: the second call goes on
    // behind row 1, or it would find that row again.
    Form->ctFindDialog->Tag = 1;
    ASSERT_TRUE(Form->ctFindDialogFind());
    EXPECT_EQ(Current("ID_"), QStringLiteral("1"));
    ASSERT_TRUE(Form->ctFindDialogFind());
    EXPECT_EQ(Current("ID_"), QStringLiteral("3"));
    TScriptedMessageBoxes boxes({IDOK});
    EXPECT_FALSE(Form->ctFindDialogFind());
    EXPECT_EQ(boxes.Asked()[0].Text, QStringLiteral("Информация не найдена!"));
    EXPECT_EQ(Current("ID_"), QStringLiteral("3"));
}

TEST_F(ListWindow, WholeWordIgnoresCaseUnlessAsked)
{
    Form->ctDBGrid->SetSelectedIndex(2);
    Form->ctFindDialog->SetFindText(QStringLiteral("БЕТА"));
    Form->ctFindDialog->SetWholeWord(true);
    Form->ctFindDialog->Tag = 1;
    ASSERT_TRUE(Form->ctFindDialogFind());
    EXPECT_EQ(Current("ID_"), QStringLiteral("2"));
    Form->ctFindDialog->SetMatchCase(true);
    // The last search stopped on row 2. Starting from the top again puts that row back within
    // reach, so only the case of the letters can be the reason for not finding it.
    Form->ctFindDialog->Tag = 1;
    TScriptedMessageBoxes boxes({IDOK});
    EXPECT_FALSE(Form->ctFindDialogFind());
}

// Of the three starting values '1' becomes '0', '0' becomes '1' and 'x' becomes '0': a value other
// than '0' counts as set. Which columns may be toggled is told by ToggleFields, here ISOUT_ alone.
TEST_F(ListWindow, SpaceTogglesListedFlagColumnsAndWritesAtOnce)
{
    Form->ToggleFields = QStringLiteral("[ISOUT_]");
    Form->ctDBGrid->SetSelectedIndex(3);
    for (const auto& [id, after] : std::vector<std::pair<int, const char*>>{{1, "0"}, {2, "1"}, {3, "0"}}) {
        ASSERT_TRUE(Book->LocateRecord(QStringLiteral("_ID_"), id));
        Form->ctDBGrid->SyncFromDataSet();
        Form->ctDBGrid->SetSelectedIndex(3);
        EXPECT_TRUE(Form->HandleGridKey(Qt::Key_Space, Qt::NoModifier));
        // The value is asked from the database and not from the data set, which shows that the key
        // wrote it at once and left no change waiting to be saved.
        EXPECT_EQ(Ctx->Query(QStringLiteral("SELECT ISOUT_ FROM SPR0101 WHERE ID_ = %1").arg(id)).toString(), QString::fromLatin1(after));
    }
    // A column that is not listed is not toggled.
    Form->ctDBGrid->SetSelectedIndex(2);
    EXPECT_FALSE(Form->ToggleFlagField());
}

// The brackets mark the column clicked last. The click on column 2 takes them from column 1, and a
// second click there does not add another pair.
TEST_F(ListWindow, TitleClickMarksOnlyTheLastColumn)
{
    Form->ctDBGridTitleClick(1);
    Form->ctDBGridTitleClick(2);
    EXPECT_EQ(Form->ctDBGrid->ColumnTitle(1), QStringLiteral("Код"));
    EXPECT_EQ(Form->ctDBGrid->ColumnTitle(2), QStringLiteral("[Описание]"));
    Form->ctDBGridTitleClick(2);
    EXPECT_EQ(Form->ctDBGrid->ColumnTitle(2), QStringLiteral("[Описание]"));
}

// The filter window is found by the list's own name with "_WRK_" added. Its work table has a row
// for AMOUNT_ although the grid shows no such column, so a list can be filtered by more than it
// displays.
TEST_F(ListWindow, AppliedFilterWindowFiltersTheList)
{
    Form->BaseFilter = QStringLiteral("(DEL_='0')");
    Form->ShowFilterForm();
    auto* filter = qobject_cast<TSetFilterForm*>(FindMDIChildHandle(QStringLiteral("LIST_7__WRK_"), false));
    ASSERT_NE(filter, nullptr);
    // A second command brings the open window to the front instead of another.
    Form->ShowFilterForm();
    // Two windows: the list and its one filter window.
    EXPECT_EQ(Main->findChild<QMdiArea*>()->subWindowList().size(), 2);
    cds::ClientDataSet* work = Form->FilterDataSet->ctClientDataSet1;
    ASSERT_EQ(work->RecordCount(), 4);
    ASSERT_TRUE(work->Locate(QStringLiteral("code_"), {cds::Value(QStringLiteral("AMOUNT_"))}));
    work->Edit();
    work->FieldByName(u"DESCR1_")->SetValue(QStringLiteral("5.00"));
    work->FieldByName(u"DESCR2_")->SetValue(QStringLiteral("10.00"));
    work->Post();
    filter->cmdOkExecute();
    // The list takes over the filter only while events are processed, so the result has to be
    // waited for.
    ASSERT_TRUE(WaitFor([this] { return Book->MainDataSet->ctClientDataSet1->Filtered(); }));
    // The conditions of the rows come first and the base filter last. Between 5 and 10 lie the
    // amounts 5 and 7.5, so two records remain; the row with 1500 is shut out by both parts.
    EXPECT_EQ(Book->MainDataSet->Filter, QStringLiteral("(AMOUNT_>=5.00) and (AMOUNT_<=10.00) and (DEL_='0')"));
    EXPECT_EQ(Book->MainDataSet->ctClientDataSet1->RecordCount(), 2);
}

// The list reread under the filter shows the columns the user had, in their order and widths, and
// the grid is laid out for them (wider than the window, it scrolls).
TEST_F(ListWindow, AFilteredListKeepsItsColumnsInTheirOrderAndWidths)
{
    // Order and widths both differ from what the fixture set, so a grid rebuilt with default
    // columns would be noticed. Together they need 500 + 400 + 600 = 1500 pixels in a main window
    // of 1000.
    TDnDBGrid* grid = Form->ctDBGrid;
    grid->ClearColumns();
    const QList<TGridColumn> columns = {{QStringLiteral("ISOUT_"), 500}, {QStringLiteral("CODE_"), 400}, {QStringLiteral("DESCR_"), 600}};
    for (const TGridColumn& c : columns)
        grid->AddColumn(c.FieldName, c.Width);
    QApplication::processEvents();
    Form->BaseFilter = QStringLiteral("(DEL_='0')");
    Form->ShowFilterForm();
    auto* filter = qobject_cast<TSetFilterForm*>(FindMDIChildHandle(QStringLiteral("LIST_7__WRK_"), false));
    ASSERT_NE(filter, nullptr);
    filter->cmdOkExecute();
    ASSERT_TRUE(WaitFor([this] { return Book->MainDataSet->ctClientDataSet1->Filtered(); }));
    // No row of the filter is filled in, so only the base filter works and drops the row with DEL_
    // '1'.
    ASSERT_EQ(Book->MainDataSet->ctClientDataSet1->RecordCount(), 3);
    const QList<TGridColumn> shown = grid->Columns();
    ASSERT_EQ(shown.size(), columns.size());
    for (int i = 0; i < columns.size(); ++i) {
        EXPECT_EQ(shown[i].FieldName, columns[i].FieldName) << i;
        EXPECT_EQ(shown[i].Width, columns[i].Width) << i;
    }
    EXPECT_EQ(grid->horizontalHeader()->length(), 1500);
    EXPECT_GT(grid->horizontalScrollBar()->maximum(), 0);
}

TEST_F(ListWindow, ClosingTheFilterWindowLeavesTheFilterAndAClosedListIsNotTouched)
{
    Form->ShowFilterForm();
    auto* filter = qobject_cast<TSetFilterForm*>(FindMDIChildHandle(QStringLiteral("LIST_7__WRK_"), false));
    ASSERT_NE(filter, nullptr);
    // Leaving by this command applies nothing, so the list must stay unfiltered after its events
    // are worked off.
    filter->cmdExitExecute();
    ASSERT_TRUE(WaitFor([] { return !IsMDIChildOpen(QStringLiteral("LIST_7__WRK_")); }));
    QApplication::processEvents();
    EXPECT_FALSE(Book->MainDataSet->ctClientDataSet1->Filtered());
    // Applied, then the list closes with its filter window: the wait ends on a closed list.
    Form->ShowFilterForm();
    filter = qobject_cast<TSetFilterForm*>(FindMDIChildHandle(QStringLiteral("LIST_7__WRK_"), false));
    ASSERT_NE(filter, nullptr);
    Form->FilterDataSet->CurrentId = 0;
    // The name part matches the list and also LIST_7__WRK_, so both windows enter the close queue
    // by one call.
    WindowServices()->CloseWindows(QStringLiteral("LIST_7_"));
    ASSERT_TRUE(WaitFor([this] { return Form.isNull() && !IsMDIChildOpen(QStringLiteral("LIST_7__WRK_")); }));
    // Gives the list's wait for its filter window time to end after both are gone. A step that
    // still reached for the closed list would show here, or as a filter set on the data set.
    for (int i = 0; i < 20; ++i)
        QApplication::processEvents(QEventLoop::AllEvents, 10);
    EXPECT_FALSE(Book->MainDataSet->ctClientDataSet1->Filtered());
}

} // namespace tMdiForms

namespace tMdiForms {

// Keys typed into a list never change a cell: the editor opens only by an explicit command (F2,
// Enter, a double click), and what is typed into it is the cell's.
TEST_F(ListWindow, KeysTypedIntoTheListChangeNoCell)
{
    // The main window must be active, because focusWidget below is asked for the control that
    // really has the focus.
    Main->activateWindow();
    QApplication::processEvents();
    TDnDBGrid* grid = Form->ctDBGrid;
    grid->SetSelectedIndex(2);   // the name of "Альфа"
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(grid->currentIndex()).center());
    ASSERT_EQ(QApplication::focusWidget(), grid);
    for (const QChar c : QStringLiteral("Бета")) {
        // The key code is the same for the four letters; the letter itself travels in the event's
        // text, which is what an editor opened by typing would take over.
        QKeyEvent press(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QString(c));
        QApplication::sendEvent(QApplication::focusWidget(), &press);
    }
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);   // Enter: the cell's editor, empty-handed
    QApplication::processEvents();
    // Escape leaves the editor that Enter opened without writing anything, so the data set must
    // still have no changes.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    QApplication::processEvents();
    EXPECT_FALSE(Book->MainDataSet->HasChanges());
    Book->First();
    EXPECT_EQ(Current("DESCR_"), QStringLiteral("Альфа"));
    // F2 opens the cell's editor; typed and entered, the name is the cell's.
    Book->First();
    // The data set was moved by code, so the grid is brought to the same row before its cell is
    // chosen and edited.
    grid->SyncFromDataSet();
    grid->SetSelectedIndex(2);
    QTest::keyClick(grid, Qt::Key_F2);
    ASSERT_TRUE(grid->IsEditing());
    QWidget* editor = QApplication::focusWidget();
    ASSERT_TRUE(qobject_cast<QLineEdit*>(editor));
    static_cast<QLineEdit*>(editor)->setText(QStringLiteral("Альфа-1"));
    QTest::keyClick(editor, Qt::Key_Return);
    QApplication::processEvents();   // the editor ends after its key
    Book->First();
    EXPECT_EQ(Current("DESCR_"), QStringLiteral("Альфа-1"));
    // Drops the change made through the editor, so the test ends with nothing waiting to be saved.
    Book->MainDataSet->CancelUpdates();
}

// Post leaves the new name as a change in the data set that the database does not have yet, and
// this is what makes the close ask. The question is answered twice: first Cancel, then Yes.
TEST_F(ListWindow, TheSaveQuestionOfTheCloseQueue)
{
    ASSERT_TRUE(Book->LocateRecord(QStringLiteral("_ID_"), 2));
    Book->Edit();
    Book->SetFieldValue(QStringLiteral("_DESCR_"), QStringLiteral("Бета-2"));
    Book->Post();
    {
        // Cancel keeps the window and stops the whole queue.
        TScriptedMessageBoxes boxes({IDCANCEL});
        WindowServices()->CloseWindows(QStringLiteral("LIST_7_"));
        // Waits for both signs: the question was asked and the queue has stopped. Either one alone
        // could be true before the answer has taken effect.
        ASSERT_TRUE(WaitFor([&boxes] { return !boxes.Asked().empty() && !WindowServices()->ClosingWindows(); }));
        EXPECT_EQ(boxes.Asked()[0].Text, QStringLiteral("Сохранить изменения?"));
        EXPECT_EQ(boxes.Asked()[0].Caption, QStringLiteral("Список"));
        // The third button, Cancel, is the default, so a hasty Enter keeps the window open.
        EXPECT_EQ(boxes.Asked()[0].Flags, MB_YESNOCANCEL | MB_ICONQUESTION | MB_DEFBUTTON3);
    }
    EXPECT_FALSE(Form.isNull());
    {
        TScriptedMessageBoxes boxes({IDYES});
        WindowServices()->CloseWindows(QStringLiteral("LIST_7_"));
        ASSERT_TRUE(WaitFor([this] { return Form.isNull(); }));
    }
    // Read from the database itself: Yes must have saved the change before the window went.
    EXPECT_EQ(Ctx->Query(QStringLiteral("SELECT DESCR_ FROM SPR0101 WHERE ID_ = 2")).toString(), QStringLiteral("Бета-2"));
}

} // namespace tMdiForms

namespace tMdiForms {

TEST_F(ListWindow, TheEllipsisButtonOfACellAsksForAChoice)
{
    TDnDBGrid* grid = Form->ctDBGrid;
    grid->SetEllipsisField(QStringLiteral("DESCR_"), true);
    // Counts the signal the grid gives when the button of a cell is clicked.
    QSignalSpy asked(grid, &TDnDBGrid::EditButtonClicked);
    grid->SetSelectedIndex(1);
    EXPECT_TRUE(grid->EllipsisRect().isEmpty());   // a column without a button
    grid->SetSelectedIndex(2);
    QApplication::processEvents();
    const QRect button = grid->EllipsisRect();
    ASSERT_FALSE(button.isEmpty());
    const QRect cell = grid->visualRect(grid->currentIndex());
    EXPECT_EQ(button.right(), cell.right());
    // A click two pixels inside the cell's left edge lands on the text and not on the button at
    // the right, so it must not ask for a choice.
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, QPoint(cell.left() + 2, cell.center().y()));
    EXPECT_EQ(asked.count(), 0);
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, button.center());
    EXPECT_EQ(asked.count(), 1);
}

// What a cell of the filter window offers depends on the row the work table stands on: a reference
// gets the "..." button and a read-only grid, a flag gets a list of two answers, and a plain
// number gets neither. The grid's settings must therefore follow each move to another row.
TEST_F(ListWindow, FilterRowsOfReferencesAndFlagsGetTheirCellChoices)
{
    Form->ShowFilterForm();
    auto* filter = qobject_cast<TSetFilterForm*>(FindMDIChildHandle(QStringLiteral("LIST_7__WRK_"), false));
    ASSERT_NE(filter, nullptr);
    TDnDataSet* work = Form->FilterDataSet;
    auto addRow = [work](const QString& code, const QString& type, const QString& book) {
        work->Insert();
        work->SetFieldValue(QStringLiteral("_code_"), code);
        work->SetFieldValue(QStringLiteral("_field_type"), type);
        work->SetFieldValue(QStringLiteral("_typetext_"), book, true);
        work->Post();
    };
    addRow(QStringLiteral("IDREF_"), QStringLiteral("N"), QStringLiteral("СПРАВОЧНИК.ТЕСТ"));
    addRow(QStringLiteral("ISOUT_"), QStringLiteral("L"), QString());
    QApplication::processEvents();   // the views follow the work table again after its walk
    TDnDBGrid* grid = filter->ctDBGrid;
    const QStringList yesNo{QStringLiteral("ДА"), QStringLiteral("НЕТ")};
    struct TCase { const char* Code; bool Ellipsis; bool ReadOnly; QStringList Picks; };
    for (const TCase& c : {TCase{"IDREF_", true, true, {}}, TCase{"ISOUT_", false, false, yesNo},
                           TCase{"AMOUNT_", false, false, {}}}) {
        SCOPED_TRACE(c.Code);
        // Only this move changes between the checks: the grid has to take up the new row's
        // settings from it without another call.
        ASSERT_TRUE(work->ctClientDataSet1->Locate(QStringLiteral("code_"), {cds::Value(QString::fromLatin1(c.Code))}));
        for (const char* column : {"descr1_", "descr2_"}) {
            EXPECT_EQ(grid->HasEllipsis(QString::fromLatin1(column)), c.Ellipsis);
            EXPECT_EQ(grid->PickList(QString::fromLatin1(column)), c.Picks);
        }
        EXPECT_EQ(grid->ReadOnly(), c.ReadOnly);
    }
    // The flag row's cell offers "ДА" and "НЕТ"; the choice is the row's from value.
    ASSERT_TRUE(work->ctClientDataSet1->Locate(QStringLiteral("code_"), {cds::Value(QStringLiteral("ISOUT_"))}));
    grid->SyncFromDataSet();
    grid->SetSelectedIndex(2);
    grid->edit(grid->currentIndex());
    auto* combo = grid->findChild<QComboBox*>(QStringLiteral("ctPickList"));
    ASSERT_NE(combo, nullptr);
    QStringList items;
    for (int i = 0; i < combo->count(); ++i)
        items << combo->itemText(i);
    EXPECT_EQ(items, yesNo);
    combo->setCurrentText(QStringLiteral("ДА"));
    // The signal a delegate gives when its editor is done, sent by hand here; it makes the grid
    // write the text of the combo box into the row.
    emit grid->itemDelegate()->commitData(combo);
    EXPECT_EQ(work->GetFieldValue(QStringLiteral("_DESCR1_")).toString(), QStringLiteral("ДА"));
    filter->cmdOkExecute();
    ASSERT_TRUE(WaitFor([this] { return Book->MainDataSet->ctClientDataSet1->Filtered(); }));
    // "ДА" becomes '1' in the filter, and with no base filter set it stands alone. It matches row
    // 1 only: the 'x' of row 3, which Space treats as set, is not equal to '1'.
    EXPECT_EQ(Book->MainDataSet->Filter, QStringLiteral("(ISOUT_='1')"));
    EXPECT_EQ(Book->MainDataSet->ctClientDataSet1->RecordCount(), 1);
}

// The list's filter window, opened with one more row of the given column and type.
TSetFilterForm* OpenFilterWithRow(TCustomMDIGridForm* form, const QString& code, const QString& type)
{
    form->ShowFilterForm();
    auto* filter = qobject_cast<TSetFilterForm*>(FindMDIChildHandle(QStringLiteral("LIST_7__WRK_"), false));
    // The caller gets null when the filter window did not open, and asserts on it before touching
    // the work table.
    if (!filter)
        return nullptr;
    QApplication::processEvents();
    TDnDataSet* work = form->FilterDataSet;
    work->Insert();
    work->SetFieldValue(QStringLiteral("_code_"), code);
    work->SetFieldValue(QStringLiteral("_field_type"), type);
    work->Post();
    // The views take up the new row while events are processed, so the window is returned only
    // after that.
    QApplication::processEvents();
    return filter;
}

TEST_F(ListWindow, TheKeypadPlusOpensTheFilterCellEditor)
{
    // A text row, where "+" is a character the user may type.
    TSetFilterForm* filter = OpenFilterWithRow(Form, QStringLiteral("NAME_"), QStringLiteral("C"));
    ASSERT_NE(filter, nullptr);
    TDnDataSet* work = Form->FilterDataSet;
    ASSERT_TRUE(work->ctClientDataSet1->Locate(QStringLiteral("code_"), {cds::Value(QStringLiteral("NAME_"))}));
    TDnDBGrid* grid = filter->ctDBGrid;
    grid->SyncFromDataSet();
    grid->SetSelectedIndex(2);
    grid->setFocus();
    // Looks for a visible line edit, as one that exists but is hidden does not count as an opened
    // editor.
    auto openEditor = [grid]() -> QLineEdit* {
        for (QLineEdit* e : grid->findChildren<QLineEdit*>())
            if (e->isVisible())
                return e;
        return nullptr;
    };
    ASSERT_EQ(openEditor(), nullptr);
    // The keypad modifier is what tells this key from the "+" of the main keys, which has to stay
    // typable in a text cell.
    QTest::keyClick(grid, Qt::Key_Plus, Qt::KeypadModifier);
    QLineEdit* editor = openEditor();
    ASSERT_NE(editor, nullptr) << "the keypad's + opens the cell editor";
    EXPECT_FALSE(editor->text().contains(QLatin1Char('+'))) << "the key opens the editor, it is not typed";
}

// The cases run on one row and build on each other: the second stores 01.01.2025, and the two bad
// dates after it must leave exactly that value in the cell.
TEST_F(ListWindow, FilterDateCellsAreCheckedWhenLeftNotWhileTyped)
{
    TSetFilterForm* filter = OpenFilterWithRow(Form, QStringLiteral("BDATE_"), QStringLiteral("D"));
    ASSERT_NE(filter, nullptr);
    TDnDataSet* work = Form->FilterDataSet;
    TDnDBGrid* grid = filter->ctDBGrid;
    struct TCase { const char* Keys; const char* Stored; bool Told; };
    for (const TCase& c : {TCase{"15.12.2026", "15.12.2026", false}, TCase{"01012025", "01.01.2025", false},
                           TCase{"31.02.2026", "01.01.2025", true}, TCase{"15.12.202", "01.01.2025", true}}) {
        SCOPED_TRACE(c.Keys);
        ASSERT_TRUE(work->ctClientDataSet1->Locate(QStringLiteral("code_"), {cds::Value(QStringLiteral("BDATE_"))}));
        grid->SyncFromDataSet();
        grid->SetSelectedIndex(2);
        grid->edit(grid->currentIndex());
        auto* edit = qobject_cast<QLineEdit*>(grid->indexWidget(grid->currentIndex()));
        ASSERT_NE(edit, nullptr);
        edit->setFocus();
        edit->clear();
        // Nothing is asked while the date is typed, whatever its digits.
        TScriptedMessageBoxes boxes(c.Told ? std::initializer_list<int>{IDOK} : std::initializer_list<int>{});
        QTest::keyClicks(edit, QString::fromLatin1(c.Keys));
        EXPECT_EQ(edit->text(), QString::fromLatin1(c.Keys));
        EXPECT_TRUE(boxes.Asked().empty());
        // The commit and the closing are sent in the order in which an editor is left. The check
        // of the date belongs to this moment, so a message, if there is one, appears only now.
        emit grid->itemDelegate()->commitData(edit);
        emit grid->itemDelegate()->closeEditor(edit);
        QApplication::processEvents();
        EXPECT_EQ(work->GetFieldValue(QStringLiteral("_DESCR1_")).toString().trimmed(), QString::fromLatin1(c.Stored));
        // A good date must be taken without a word, and a bad one told once, not a second time
        // when the editor closes.
        ASSERT_EQ(boxes.Asked().size(), c.Told ? 1u : 0u);
        if (c.Told)
            EXPECT_EQ(boxes.Asked()[0].Text, QStringLiteral("Не верно задана дата!"));
    }
}

} // namespace tMdiForms

namespace tMdiForms {

// The cell editor of the list's grid opened on a column of the first row, emptied.
QLineEdit* OpenEmptyCell(TCustomMDIGridForm* form, const char* column)
{
    TDnDBGrid* grid = form->ctDBGrid;
    grid->AddColumn(QString::fromLatin1(column), 90);
    // The new column was added last and counting starts at 1, so the number of columns is also its
    // index.
    grid->SetSelectedIndex(grid->ColumnCount());
    grid->edit(grid->currentIndex());
    auto* edit = qobject_cast<QLineEdit*>(grid->indexWidget(grid->currentIndex()));
    // The grid may have opened another kind of editor or none; the null is passed on for the
    // caller to assert on.
    if (edit) {
        edit->setFocus();
        edit->clear();
    }
    return edit;
}

// The text is reformatted after each key, so the zeros of "1.00" stand behind the caret while more
// digits are typed before them. A comma works as the decimal point. The extra decimal of "-7,256"
// is dropped, not rounded: -7.25, where rounding would give -7.26.
TEST_F(ListWindow, NumberCellsAreReformattedAsTyped)
{
    const QString g = QString(cds::ThousandSeparator());
    struct TCase { const char* Keys; QString Shown; double Value; };
    QLineEdit* edit = OpenEmptyCell(Form, "AMOUNT_");
    ASSERT_NE(edit, nullptr);
    for (const TCase& c : {TCase{"1234,5", QStringLiteral("1") + g + QStringLiteral("234.50"), 1234.5},
                           TCase{"1234.5", QStringLiteral("1") + g + QStringLiteral("234.50"), 1234.5},
                           TCase{"-7,256", QStringLiteral("-7.25"), -7.25},
                           TCase{"1234567", QStringLiteral("1") + g + QStringLiteral("234") + g + QStringLiteral("567.00"), 1234567}}) {
        SCOPED_TRACE(c.Keys);
        edit->clear();
        QTest::keyClicks(edit, QString::fromLatin1(c.Keys));
        EXPECT_EQ(edit->text(), c.Shown);
        // Writes the cell without closing the editor, so the same line edit serves the next case.
        emit Form->ctDBGrid->itemDelegate()->commitData(edit);
        EXPECT_DOUBLE_EQ(Book->GetFieldValue(QStringLiteral("_AMOUNT_")).toDouble(), c.Value);
    }
    // The caret stays behind the digit just typed when a thousand separator appears before it.
    edit->clear();
    QTest::keyClicks(edit, QStringLiteral("1234"));
    // Four digits and the one separator before the "2": the caret ends at 5.
    EXPECT_EQ(edit->cursorPosition(), 5);
}

// The mask already shows the points between day, month and year. Typing "3." must leave the caret
// at 1, where the second digit of the day belongs; otherwise the "1" that follows would land in
// another place and the date would be wrong.
TEST_F(ListWindow, DateCellsSwallowTheTypedSeparator)
{
    QLineEdit* edit = OpenEmptyCell(Form, "DDATE_");
    ASSERT_NE(edit, nullptr);
    EXPECT_FALSE(edit->inputMask().isEmpty());
    // Only the digits count: a typed separator neither moves the caret nor skips a digit place.
    QTest::keyClicks(edit, QStringLiteral("3."));
    EXPECT_EQ(edit->cursorPosition(), 1);
    QTest::keyClicks(edit, QStringLiteral("1.12.2008"));
    EXPECT_EQ(edit->text(), QStringLiteral("31.12.2008"));
    emit Form->ctDBGrid->itemDelegate()->commitData(edit);
    EXPECT_EQ(Book->GetFieldValue(QStringLiteral("_DDATE_")).toDate(), QDate(2008, 12, 31));
}

// The signs change their meaning on the way: an optional digit, 9 in the edit mask, is 0 in Qt's
// input mask, and a required digit, 0 there, is 9 in Qt. The leading "!" and the middle part ";1"
// fall away, "/" becomes a point, "c" becomes "x", an escaped character stays escaped, and the
// last part remains as the sign for empty places.
TEST(GridCellMask, EditMasksBecomeInputMasks)
{
    EXPECT_EQ(TDnDBGridDelegate::InputMaskOf(QStringLiteral("!99/99/9999;1; ")), QStringLiteral("00.00.0000; "));
    EXPECT_EQ(TDnDBGridDelegate::InputMaskOf(QStringLiteral("!99:99:99;1; ")), QStringLiteral("00:00:00; "));
    EXPECT_EQ(TDnDBGridDelegate::InputMaskOf(QStringLiteral("!ccc-ccc-ccc cc;1; ")), QStringLiteral("xxx-xxx-xxx xx; "));
    EXPECT_EQ(TDnDBGridDelegate::InputMaskOf(QStringLiteral("0000\\-0000\\-0000;1;_")), QStringLiteral("9999\\-9999\\-9999;_"));
    EXPECT_EQ(TDnDBGridDelegate::InputMaskOf(QString()), QString());
}

TEST_F(ListWindow, CommandsDoNotRunWhileTheFindDialogIsOpen)
{
    int printed = 0;
    // The hook is shared by the grid forms and here only counts, so nothing is printed. It refers
    // to a local variable of this test and is emptied at the end, or a later print would write to
    // a counter that no longer exists.
    TCustomMDIGridForm::GridPrintHook() = [&printed](TCustomMDIGridForm*) { ++printed; };
    Main->activateWindow();
    Form->ctDBGrid->setFocus();
    QApplication::processEvents();
    QTest::keyClick(Form->ctDBGrid, Qt::Key_F5, Qt::ShiftModifier);
    ASSERT_EQ(printed, 1);   // the shortcut reaches the command while no search is open
    Form->ctFindDialogShow();
    Form->ctFindDialog->show();
    QApplication::processEvents();
    EXPECT_EQ(QApplication::activeModalWidget(), Form->ctFindDialog);
    // The key goes straight to the grid and not to the dialog, so the count stays at 1 only if the
    // form itself holds its command back while the search is open.
    QTest::keyClick(Form->ctDBGrid, Qt::Key_F5, Qt::ShiftModifier);
    EXPECT_EQ(printed, 1);
    Form->ctFindDialog->close();
    QApplication::processEvents();
    EXPECT_FALSE(Form->IsFindShown);
    // The dialog had the activation and the focus, so both are given back before the shortcut is
    // tried again. The count of 2 then shows that the block ended with the search.
    Main->activateWindow();
    Form->ctDBGrid->setFocus();
    QApplication::processEvents();
    QTest::keyClick(Form->ctDBGrid, Qt::Key_F5, Qt::ShiftModifier);
    EXPECT_EQ(printed, 2);
    TCustomMDIGridForm::GridPrintHook() = {};
}

} // namespace tMdiForms
