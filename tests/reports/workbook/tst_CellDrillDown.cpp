// Drill-down and hand-filled cells in the spreadsheet editor, offscreen, driven through the
// book's double click, mouse moves, typed keys and the window's actions: the link table and
// the cell tags open objects through the console's hooks after the read right, tags in braces
// ask for values and spread them one character per box, hand-table rows are added and deleted.
#include "reports/workbook/tWorkbookFixture.h"

#include "core/util/uMessageBox.h"
#include "platform/cds/uClientDataSet.h"
#include "platform/sheetview/uSheetWidget.h"
#include "shell/console/uAppConsole.h"
#include "shell/dialogs/uChoiceDialogs.h"
#include "shell/mainwindow/uShellServices.h"
#include "reports/workbook/uBookSectionNameForm.h"
#include "reports/workbook/uCellDrillDown.h"
#include "reports/workbook/uTableEditorForm.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QToolButton>

#include <deque>
#include <optional>

using namespace tWorkbook;

namespace {

// The shell's answers under the test's control: one reference book is known, and read rights are
// granted unless the key is in Denied. DrillDownTest installs it for the length of a test.
class TTestServices : public TShellServices
{
public:
    QStringList Denied;
    QStringList Asked;
    // 0 stands for an unknown key. A reference tag with such a key opens nothing, and a tag that
    // names such a book never gets as far as the choice of an element.
    int ReferenceIdByKind(const QString& key) override
    {
        return key == QStringLiteral("СПРАВОЧНИК.КОНТРАГЕНТЫ") ? 12 : 0;
    }
    bool CheckReadAccess(const QString& key) override
    {
        Asked << key;
        if (Denied.contains(key)) {
            // The refusal itself shows the message, so a test can expect exactly one message for a
            // denied key and none from the drill-down code.
            ShowMessageBox(QStringLiteral("Нет прав на чтение ") + key, QStringLiteral("Права"), MB_OK | MB_ICONWARNING);
            return false;
        }
        return true;
    }
};

// The console's hooks write a line into Opened instead of opening a form, so a test compares what
// would have been opened, with its key and id. Cells are prepared with AddLink or Tag, and the
// double click then goes through the window's own handler.
class DrillDownTest : public TDataTest
{
protected:
    void SetUp() override
    {
        TDataTest::SetUp();
        Console = std::make_unique<TAppConsole>();
        SetDnDataContext(&Ctx);   // the console made itself the context; the test data stays
        // The earlier services are kept so that TearDown can put them back; Services is a member
        // and dies with the fixture.
        Previous = SetShellServices(&Services);
        Console->OpenDocumentHook = [this](int id, int mode) { Opened << QStringLiteral("документ %1 %2").arg(id).arg(mode); };
        Console->OpenReferenceElementHook = [this](const QString& key, int id) { Opened << QStringLiteral("элемент %1 %2").arg(key).arg(id); };
        Console->OpenRegisterElementHook = [this](const QString& key, int id) { Opened << QStringLiteral("регистр %1 %2").arg(key).arg(id); };
        Console->OpenFormBreakdownHook = [this](QObject* owner, const QString& code) {
            Opened << QStringLiteral("расшифровка %1 %2").arg(owner ? owner->objectName() : QStringLiteral("-"), code);
        };
        Console->OpenEntriesJournalHook = [this](const QStringList& pairs) { Opened << QStringLiteral("проводки ") + pairs.join(u';'); };
    }
    // The choice hook is static and captures the fixture, so it has to be cleared. The window goes
    // next, while the console and the services are still in place, and the data context is set
    // again once the console is gone.
    void TearDown() override
    {
        TCellDrillDown::ChooseElementHook = nullptr;
        Window.reset();
        SetShellServices(Previous);
        Console.reset();
        SetDnDataContext(&Ctx);
        TDataTest::TearDown();
    }
    TTableEditorForm& NewWindow()
    {
        // The previous window is destroyed here, so references to it or its book taken before this
        // call are no longer valid.
        Window = NewEditorWindow(QString(), QStringLiteral("Отчет"));
        Window->resize(900, 600);
        return *Window;
    }
    // A link table as the template workbook fills it.
    void AddLink(int row, int col, const QString& value)
    {
        // The table is made with the first link and belongs to the window, so NewWindow must come
        // first and a new window starts without links. CODE holds the cell and is the index; VALUE
        // holds the link text.
        if (!Window->LinkTable) {
            auto* t = new cds::ClientDataSet(Window.get());
            t->SetFieldDefs({{QStringLiteral("CODE"), cds::FieldType::String, 100}, {QStringLiteral("VALUE"), cds::FieldType::String, 1000}});
            t->CreateDataSet();
            t->SetIndexFieldNames(QStringLiteral("CODE"));
            Window->LinkTable = t;
        }
        Window->LinkTable->Append();
        // The key is built by the same function the drill-down code offers for it, from the name
        // of sheet 1, the row and the column. Links can thus be added only for the first sheet.
        Window->LinkTable->FieldByName(QStringLiteral("CODE"))->SetValue(cds::Value(TCellDrillDown::CellCode(Window->Book().SheetName(1), row, col)));
        Window->LinkTable->FieldByName(QStringLiteral("VALUE"))->SetValue(cds::Value(value));
        Window->LinkTable->Post();
    }
    // A tag is the cell's validation rule and text. Setting it needs a selection and so moves the
    // cursor, which is why tests place the cursor after tagging.
    void Tag(int row, int col, const QString& rule, const QString& text)
    {
        Window->Book().SetSelection(row, col, row, col);
        Window->Book().SetValidation(rule, text);
    }
    // The active cell is set first because a real double click would have moved it there; the
    // signal alone doesn't.
    void DoubleClick(int row, int col)
    {
        Window->Book().SetActiveCell(row, col);
        emit Window->ctF1Book->DblClick(row, col);
    }
    // Joins the cell texts with bars, so n cells give n - 1 bars and empty cells stay countable:
    // 20 empty boxes read as 19 bars.
    QString Boxes(int row, int c1, int c2)
    {
        QStringList out;
        for (int c = c1; c <= c2; ++c)
            out << Window->Book().TextRC(row, c);
        return out.join(u'|');
    }

    std::unique_ptr<TAppConsole> Console;
    TTestServices Services;
    TShellServices* Previous = nullptr;
    std::unique_ptr<TTableEditorForm> Window;
    // One line for each object opened, in order; empty means that the click opened nothing.
    QStringList Opened;
    TPromptAnswers PromptAnswers;
    // Refers into PromptAnswers and must stay declared after it, as members are initialised in
    // order of declaration. An empty optional is a cancelled prompt.
    std::deque<std::optional<QString>>& Answers = PromptAnswers.Answers;
    QStringList& Prompts = PromptAnswers.Prompts;
};

// One double click on a sheet that is prepared the same way for every case; only the cell, the
// edit mode and the denied keys differ.
struct TClickCase {
    const char* Title;
    int Row, Col;
    bool EditMode;
    QStringList Denied;
    QStringList Opened;
};

TEST_F(DrillDownTest, DoubleClickOpensTheObjectOfTheCellThroughTheRightHook)
{
    // In the first case the click is in column 4 while the link is in column 1 of that row. The
    // ids "0", "-3" and "15; DROP" are all refused without a message: an id must be a whole
    // positive number.
    const std::vector<TClickCase> cases = {
        {"a row's link serves every cell of the row", 3, 4, false, {},
         {QStringLiteral("проводки IDENT_=42;КОНТРАГЕНТ=ООО \"Рога | Копыта\" (Москва)")}},
        {"a cell's own link", 4, 2, false, {}, {QStringLiteral("регистр РЕГИСТР.МАТЕРИАЛЫ 7")}},
        {"links open nothing in edit mode", 4, 2, true, {}, {}},
        {"the register's read right is checked", 4, 2, false, {QStringLiteral("РЕГИСТР.МАТЕРИАЛЫ")}, {}},
        {"a link that is no number opens nothing", 5, 2, false, {}, {}},
        {"a reference element by its tag", 6, 1, false, {}, {QStringLiteral("элемент СПРАВОЧНИК.КОНТРАГЕНТЫ 15")}},
        {"the reference book's read right", 6, 1, false, {QStringLiteral("СПРАВОЧНИК.КОНТРАГЕНТЫ")}, {}},
        {"id 0", 6, 2, false, {}, {}},
        {"a negative id", 6, 3, false, {}, {}},
        {"an id that is no number", 6, 4, false, {}, {}},
        {"a key the dictionary does not know", 6, 5, false, {}, {}},
        {"a register row by its tag", 7, 1, false, {}, {QStringLiteral("регистр СПРАВОЧНИК.ГОРОДА 3")}},
        {"a document by its tag", 8, 1, false, {}, {QStringLiteral("документ 9 2")}},
        {"a document tag without a number", 8, 2, false, {}, {}},
        {"a form line's breakdown", 9, 1, false, {}, {QStringLiteral("расшифровка Форма А12")}},
        {"a cell without link or tag", 10, 1, false, {}, {}},
    };
    TOwner owner(TDataOwnerKind::ExternalReport);
    // The breakdown hook is given the window's owner, and this name shows in Opened that the right
    // object arrived.
    owner.setObjectName(QStringLiteral("Форма"));
    for (const TClickCase& c : cases) {
        SCOPED_TRACE(c.Title);
        TTableEditorForm& w = NewWindow();
        w.OwnerAggregate = &owner;
        // The bar separates the pairs, so a bar inside a value is written %7C and the parentheses
        // %28 and %29. Decoding must follow the splitting: the text gives two pairs, the second
        // with a real bar in it.
        AddLink(3, 1, QStringLiteral("IDENT_=42|КОНТРАГЕНТ=ООО \"Рога %7C Копыта\" %28Москва%29"));
        AddLink(4, 2, QStringLiteral("IDREGMAT_=7"));
        AddLink(5, 2, QStringLiteral("IDREGMAT_=семь"));
        Tag(6, 1, QStringLiteral("IDREF=СПРАВОЧНИК.КОНТРАГЕНТЫ"), QStringLiteral("15"));
        Tag(6, 2, QStringLiteral("IDREF=СПРАВОЧНИК.КОНТРАГЕНТЫ"), QStringLiteral("0"));
        Tag(6, 3, QStringLiteral("IDREF=СПРАВОЧНИК.КОНТРАГЕНТЫ"), QStringLiteral("-3"));
        Tag(6, 4, QStringLiteral("IDREF=СПРАВОЧНИК.КОНТРАГЕНТЫ"), QStringLiteral("15; DROP"));
        Tag(6, 5, QStringLiteral("IDREF=СПРАВОЧНИК.НЕТ_ТАКОГО"), QStringLiteral("15"));
        Tag(7, 1, QStringLiteral("IDREG=СПРАВОЧНИК.ГОРОДА"), QStringLiteral("3"));
        Tag(8, 1, QStringLiteral("IDDOC"), QStringLiteral("9"));
        Tag(8, 2, QStringLiteral("IDDOC"), QStringLiteral("девять"));
        Tag(9, 1, QString(), QStringLiteral("[А12]"));
        // Switched on last, after the links and tags are in place, so the case differs from the
        // others in nothing but the mode.
        if (c.EditMode)
            w.cmdCanEdit->trigger();
        Services.Denied = c.Denied;
        // Emptied after the sheet is prepared, so that only the double click is judged.
        Opened.clear();
        TakeMessages();
        DoubleClick(c.Row, c.Col);
        EXPECT_EQ(Opened, c.Opened);
        // A refused right is said; nothing else shows a message.
        EXPECT_EQ(TakeMessages().size(), c.Denied.size());
    }
}

TEST_F(DrillDownTest, AReportFilledWithLinkListsOpensTheRowOfTheClickedCell)
{
    WriteTemplate(QStringLiteral("ОТЧССЫЛКИ"), [](TF1Book61& t) {
        t.SetTextRC(1, 1, QStringLiteral("<_DESCR_>"));
        t.SetTextRC(1, 2, QStringLiteral("<_QTY_>"));
        t.SetTextRC(1, 3, QStringLiteral("<_SUM_>"));
        t.SetSelection(1, 1, 1, 1);
        // The link list in parentheses rides in the validation text of the section's first cell.
        // Its placeholders are filled for each output row like those in the cell texts, and
        // ShowBook brings the result to the window as LinkTable.
        t.SetValidation(QString(), QStringLiteral("(IDENT_=<_ID_>|СТРОКА=<_DESCR_>)"));
        t.SetDefinedName(QStringLiteral("Строка"), SectionRef(1, 1));
    });
    DnF1Book book(nullptr, QStringLiteral("ОТЧССЫЛКИ"), Document.get(), true, false);
    ASSERT_TRUE(book.Created);
    // Reading starts at the first record, and every Fetch outputs the section once, so row n of
    // the report belongs to record n.
    Document->MainDataSet->First();
    while (Document->MainDataSet->Fetch())
        book.OutputSection(QStringLiteral("Строка"));
    TTableEditorForm& w = NewWindow();
    w.ShowBook(book);
    ASSERT_TRUE(w.LinkTable);
    struct TCase { int Row, Col; QString Opened; };
    // The clicks fall in columns 1, 3 and 2, as the link of column 1 serves its whole row. Values
    // that contain or begin with "=" must arrive whole: "СТРОКА" with the value "=1+2" reads
    // "СТРОКА==1+2".
    for (const TCase& c : {TCase{1, 1, QStringLiteral("проводки IDENT_=1;СТРОКА=Бумага")},
                           TCase{2, 3, QStringLiteral("проводки IDENT_=2;СТРОКА=Ручка = синяя")},
                           TCase{3, 2, QStringLiteral("проводки IDENT_=3;СТРОКА==1+2")}}) {
        Opened.clear();
        DoubleClick(c.Row, c.Col);
        EXPECT_EQ(Opened, QStringList{c.Opened}) << c.Row << "," << c.Col;
    }
    Opened.clear();
    // The report has three rows, so row 4 has no link.
    DoubleClick(4, 1);
    EXPECT_TRUE(Opened.isEmpty()) << "below the report";
}

TEST_F(DrillDownTest, PointerOverLinkedCells)
{
    TTableEditorForm& w = NewWindow();
    w.show();
    AddLink(3, 1, QStringLiteral("IDENT_=1"));
    AddLink(5, 4, QStringLiteral("IDENT_=2"));
    struct TCase { int Row, Col; bool Edit; int Pointer; };
    // Pointer 99 is the hand over a linked cell and 0 the arrow. The link in (3,1) also covers
    // (3,6), but the one in (5,4) doesn't cover (5,3), as only column 1 speaks for its row; in
    // edit mode no cell shows the hand.
    for (const TCase& c : {TCase{3, 1, false, 99}, TCase{3, 6, false, 99}, TCase{5, 4, false, 99}, TCase{5, 3, false, 0},
                           TCase{4, 1, false, 0}, TCase{3, 6, true, 0}}) {
        SCOPED_TRACE(QStringLiteral("%1,%2").arg(c.Row).arg(c.Col).toStdString());
        // The command is a toggle and the window is shared by all cases, so it is triggered only
        // when the mode has to change.
        if (w.EditMode() != c.Edit)
            w.cmdCanEdit->trigger();
        const QRect r = w.ctF1Book->RangeRect(c.Row, c.Col, c.Row, c.Col);
        ASSERT_FALSE(r.isEmpty());
        QTest::mouseMove(w.ctF1Book->viewport(), r.center());
        // The book's signal is also emitted directly, with the same point, so the result doesn't
        // depend on the mouse event being delivered offscreen.
        emit w.ctF1Book->MouseMove(Qt::NoButton, Qt::NoModifier, r.center().x(), r.center().y());
        EXPECT_EQ(w.MousePointer, c.Pointer);
        EXPECT_EQ(w.ctF1Book->viewport()->cursor().shape(), c.Pointer == 99 ? Qt::PointingHandCursor : Qt::ArrowCursor);
    }
}

// A tag in A2, the answers given to its prompts, and what must then stand in the row, in the
// recorded prompts and in the messages.
struct TBoxCase {
    const char* Title;
    QString Tag;
    std::deque<std::optional<QString>> Answers;
    QString Boxes;           // B..U of row 2 afterwards
    QStringList Prompts;
    QStringList Messages;
};

TEST_F(DrillDownTest, TaggedBoxesTakeATypedValueSpreadOneCharacterPerBox)
{
    const QString empty20 = QString(19, u'|');
    // A prompt is recorded as caption, question and offered value. The boxes are empty in these
    // cases, so nothing follows the last slash.
    const QString number = QStringLiteral("Введение данных в таблицу / Введите нужное значение / ");
    const QString date = QStringLiteral("Введение данных в таблицу / Введите нужное значение в формате дд.мм.гггг / ");
    // "1234,5" becomes "1234.5" and is padded with six zeros to fill the twelve boxes B to M;
    // "12.345" becomes "12.35" and fills B to F exactly. Without a filler a number is padded on
    // the left, while the text "AB" with the filler "-" is padded on the right. Bad types and
    // ranges are refused before any prompt; IW, for instance, is column 257.
    const std::vector<TBoxCase> cases = {
        {"a number padded over twelve single boxes", QStringLiteral("{,,,,,B:M,FLOAT}"), {QStringLiteral("1234,5")},
         QStringLiteral("0|0|0|0|0|0|1|2|3|4|.|5") + QString(8, u'|'), {number}, {}},
        {"a number rounded to two decimals, the last boxes kept", QStringLiteral("{,,,,,B:F,FLOAT}"), {QStringLiteral("12.345")},
         QStringLiteral("1|2|.|3|5") + QString(15, u'|'), {number}, {}},
        {"a wrong number is refused", QStringLiteral("{,,,,,B:M,FLOAT}"), {QStringLiteral("12а")}, empty20, {number},
         {QStringLiteral("Ошибка: Неверное число!")}},
        {"a date over five merged boxes", QStringLiteral("{,,,,,B:K,DATE}"), {QStringLiteral("01.02.2010")},
         QStringLiteral("0||1||0||2||2|") + QString(10, u'|'), {date}, {}},
        {"a wrong date is refused", QStringLiteral("{,,,,,B:K,DATE}"), {QStringLiteral("31.02.2010")}, empty20, {date},
         {QStringLiteral("Ошибка: Неверная дата!")}},
        {"a date of ten boxes keeps the third and sixth", QStringLiteral("{,,,,,B:U,DATE1}"), {QStringLiteral("05.11.2024")},
         QStringLiteral("0||5||||1||1||||2||0||2||4|"), {date}, {}},
        {"text with the filler after it", QStringLiteral("{,,,,,C:F,STRING,-}"), {QStringLiteral("AB")},
         QStringLiteral("|A|B|-|-") + QString(15, u'|'), {number}, {}},
        {"cancelled: nothing written", QStringLiteral("{,,,,,C:F,STRING,-}"), {std::nullopt}, empty20, {number}, {}},
        {"an unknown type asks nothing", QStringLiteral("{,,,,,B:M,NUMBER}"), {}, empty20, {}, {}},
        {"column letters that are no letters", QStringLiteral("{,,,,,1:3,STRING}"), {}, empty20, {}, {}},
        {"a range with its ends reversed", QStringLiteral("{,,,,,M:B,STRING}"), {}, empty20, {}, {}},
        {"a range beyond the sheet", QStringLiteral("{,,,,,B:IW,STRING}"), {}, empty20, {}, {}},
        {"a type without a range", QStringLiteral("{,,,,,,STRING}"), {}, empty20, {}, {}},
    };
    for (const TBoxCase& c : cases) {
        SCOPED_TRACE(c.Title);
        TTableEditorForm& w = NewWindow();
        TF1Book61& b = w.Book();
        // Row 2: B..K as five boxes of two merged columns for the date cases, else single cells.
        if (c.Tag.contains(QLatin1String("DATE"))) {
            // Five pairs for DATE, B to K, and ten for DATE1, B to U; the outer test is true for
            // both. A merged pair counts as one box and its text stands in the left column. Five
            // boxes take the first five digits of 01.02.2010, 0 1 0 2 2, while ten boxes follow
            // the dots, leaving the third and sixth empty.
            const int last = c.Tag.contains(QLatin1String("DATE1")) ? 21 : 11;
            for (int col = 2; col < last; col += 2) {
                b.SetSelection(2, col, 2, col + 1);
                TF1CellFormat f;
                f.SetMergeCells(true);
                b.SetCellFormat(f);
            }
        }
        Tag(2, 1, QString(), c.Tag);
        Answers = c.Answers;
        Prompts.clear();
        TakeMessages();
        DoubleClick(2, 1);
        EXPECT_EQ(Boxes(2, 2, 21), c.Boxes);
        EXPECT_EQ(Prompts, c.Prompts);
        EXPECT_EQ(TakeMessages(), c.Messages);
        // An answer left over would mean that an expected prompt never came.
        EXPECT_TRUE(Answers.empty());
    }
}

TEST_F(DrillDownTest, TypingIntoATaggedCellPresetsTheBoxAndOtherCellsTakeTheKey)
{
    TTableEditorForm& w = NewWindow();
    w.show();
    Tag(2, 1, QString(), QStringLiteral("{,,,,,C:E,STRING}"));
    w.Book().SetActiveCell(2, 1);
    w.ctF1Book->setFocus();
    Answers = {QStringLiteral("578")};
    // The typed key isn't lost: the boxes are empty, so the prompt opens with "5" already in it.
    // The answer "578" is then spread over C, D and E.
    QTest::keyClick(w.ctF1Book, Qt::Key_5, Qt::NoModifier);
    EXPECT_EQ(Prompts, QStringList{QStringLiteral("Введение данных в таблицу / Введите нужное значение / 5")});
    EXPECT_EQ(Boxes(2, 3, 5), QStringLiteral("5|7|8"));
    // Asked again, the boxes' own value is offered.
    Answers = {std::nullopt};
    w.Book().SetActiveCell(2, 1);
    QTest::keyClick(w.ctF1Book, Qt::Key_1, Qt::NoModifier);
    // Filled boxes win over the typed key: the prompt offers 578 and not 1.
    EXPECT_EQ(Prompts.last(), QStringLiteral("Введение данных в таблицу / Введите нужное значение / 578"));
    // An untagged cell: no dialog.
    w.Book().SetActiveCell(4, 1);
    QTest::keyClick(w.ctF1Book, Qt::Key_5, Qt::NoModifier);
    // Still the two prompts from the tagged cell.
    EXPECT_EQ(Prompts.size(), 2);
}

TEST_F(DrillDownTest, ReferenceTagsWriteTheChosenElementsFields)
{
    // The map arrives with the wanted fields as its keys, named with a leading underscore: CODE_
    // in the tag is asked for as _CODE_. The hook fills only keys that are present and returns
    // true for a chosen element; the key recorded in Opened shows which book was offered.
    TCellDrillDown::ChooseElementHook = [this](QObject*, const QString& key, std::map<QString, QString>& fields) {
        Opened << key;
        if (fields.count(QStringLiteral("_CODE_")))
            fields[QStringLiteral("_CODE_")] = QStringLiteral("0042");
        if (fields.count(QStringLiteral("_NAME_")))
            fields[QStringLiteral("_NAME_")] = QStringLiteral("ООО \"Рога и копыта\"");
        return true;
    };
    struct TCase { const char* Title; QString Tag; QStringList Denied; QString Row; QStringList Opened; };
    // The tag's "С." stands for "СПРАВОЧНИК." in the key. Field and column come in pairs, so "F,
    // CODE_, G, NAME_" writes to columns 6 and 7; with a box range instead, "0042" goes one
    // character each to B to E. An unknown book, a missing prefix or a denied right stops before
    // the choice.
    const std::vector<TCase> cases = {
        {"one field into its column", QStringLiteral("{С.КОНТРАГЕНТЫ, F, CODE_}"), {}, QStringLiteral("|||||0042|"), {QStringLiteral("СПРАВОЧНИК.КОНТРАГЕНТЫ")}},
        {"two fields", QStringLiteral("{С.КОНТРАГЕНТЫ, F, CODE_, G, NAME_}"), {}, QStringLiteral("|||||0042|ООО \"Рога и копыта\""),
         {QStringLiteral("СПРАВОЧНИК.КОНТРАГЕНТЫ")}},
        {"spread over boxes", QStringLiteral("{С.КОНТРАГЕНТЫ,,CODE_,,,B:E,STRING}"), {}, QStringLiteral("|0|0|4|2||"),
         {QStringLiteral("СПРАВОЧНИК.КОНТРАГЕНТЫ")}},
        {"a book the catalogue does not know", QStringLiteral("{С.НЕИЗВЕСТНЫЙ, F, CODE_}"), {}, QStringLiteral("||||||"), {}},
        {"a book without its prefix", QStringLiteral("{КОНТРАГЕНТЫ, F, CODE_}"), {}, QStringLiteral("||||||"), {}},
        {"the book's read right", QStringLiteral("{С.КОНТРАГЕНТЫ, F, CODE_}"), {QStringLiteral("СПРАВОЧНИК.КОНТРАГЕНТЫ")},
         QStringLiteral("||||||"), {}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Title);
        NewWindow();
        Tag(2, 1, QString(), c.Tag);
        Services.Denied = c.Denied;
        Opened.clear();
        TakeMessages();
        DoubleClick(2, 1);
        EXPECT_EQ(Boxes(2, 1, 7), c.Row);
        EXPECT_EQ(Opened, c.Opened);
    }
}

TEST_F(DrillDownTest, HandTableRowsAddedAndDeleted)
{
    TTableEditorForm& w = NewWindow();
    TF1Book61& b = w.Book();
    b.SetTextRC(1, 1, QStringLiteral("Заголовок"));
    for (int r = 5; r <= 6; ++r) {
        b.SetTextRC(r, 1, QStringLiteral("строка %1").arg(r));
        // The tag in column 2 is what makes a row part of the hand table; the heading and the
        // total row have none.
        Tag(r, 2, QString(), QStringLiteral("HANDTABLE"));
    }
    b.SetTextRC(7, 1, QStringLiteral("Итого"));
    w.SetHandTableMode(true);
    // The window isn't shown in this test, so isVisibleTo() asks whether the controls would be
    // visible once it is.
    EXPECT_TRUE(w.ctDnButtonAddTableRow->isVisibleTo(&w));
    EXPECT_FALSE(w.ctActionToolBarTools->isVisibleTo(&w));
    w.cmdCanEdit->trigger();
    b.SetActiveCell(6, 2);
    // The enabled state is worked out in this call, and triggering a disabled action does nothing,
    // so it must run after the cursor moves.
    w.UpdateActions();
    ASSERT_TRUE(w.cmdAddHandTableRow->isEnabled());
    // Row 6 is copied to a new row 7, which pushes the total down to row 8, and the cursor goes to
    // the copy.
    w.cmdAddHandTableRow->trigger();
    EXPECT_EQ(b.TextRC(7, 1), QStringLiteral("строка 6"));
    EXPECT_EQ(b.TextRC(8, 1), QStringLiteral("Итого"));
    EXPECT_EQ(b.Row(), 7);
    w.UpdateActions();
    EXPECT_TRUE(w.cmdAddHandTableRow->isEnabled()) << "the copy carries the tag";
    // Two rows selected: both are copied below them.
    b.SetSelection(5, 2, 6, 2);
    w.cmdAddHandTableRow->trigger();
    QStringList col;
    for (int r = 5; r <= 10; ++r)
        col << b.TextRC(r, 1);
    // The block of rows 5 and 6 is inserted as a whole at row 7, ahead of the copy made before,
    // which moves to row 9; the total ends in row 10.
    EXPECT_EQ(col, (QStringList{QStringLiteral("строка 5"), QStringLiteral("строка 6"), QStringLiteral("строка 5"),
                                QStringLiteral("строка 6"), QStringLiteral("строка 6"), QStringLiteral("Итого")}));
    // Removes the three copies in one go. The total moves back up to row 7 and the cursor lands on
    // row 6, just above the deleted block.
    b.SetSelection(7, 2, 9, 2);
    w.cmdDelHandTableRow->trigger();
    EXPECT_EQ(b.TextRC(7, 1), QStringLiteral("Итого"));
    EXPECT_EQ(b.Row(), 6);
    // Off the table the buttons are disabled; from the first row nothing breaks.
    b.SetActiveCell(1, 1);
    w.UpdateActions();
    EXPECT_FALSE(w.cmdDelHandTableRow->isEnabled());
    b.SetSelection(1, 1, 1, 1);
    // Called directly because the action is disabled here. Row 1 goes and everything moves up by
    // one, so "строка 5" is now in row 4; there is no row above, and the cursor must stay on row 1
    // instead of going to 0.
    w.DrillDown->DelHandTableRow();
    EXPECT_EQ(b.Row(), 1);
    EXPECT_EQ(b.TextRC(4, 1), QStringLiteral("строка 5"));
}

} // namespace
