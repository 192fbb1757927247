// The reference choice frame over a record of the test table: display texts, the choice through
// the book's window, the incremental find, the account filters and an owner that goes while its
// choice window is open.
#include "tReferencesFixture.h"

#include "core/data/uDnDataSet.h"
#include "platform/cds/uClientDataSet.h"
#include "core/references/uAccount.h"
#include "windows/references/uAnalitFrame.h"
#include "windows/references/uRefChoiceFrame.h"
#include "shell/mdi/DBSTreeView.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QPainter>
#include <QLineEdit>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>

using namespace tReferencesFixture;

namespace {

// These tests drive a TRefChoiceFrame bound to one column of one record and check what lands in
// the record and what the frame shows. MakeOwner builds the window, the record and the frame; a
// test then chooses through the book's window, the find box or the account filters, and reads the
// column back with Value and the text from ctDBEdit. For a choice through the book's window the
// callback is handed to WhenChoiceOpen first, because it has to run while ChooseFromReference is
// still in progress.
class RefChoiceFrame : public TReferencesSuite
{
protected:
    // A small owner window with one record of the test table and a frame on one of its columns.
    struct TOwner
    {
        // Guarded because a test may delete the window while the TOwner lives on; the pointer then
        // turns null and the destructor's delete does nothing.
        QPointer<QWidget> Window;
        // Owned here and not by the window, so the column can still be read after the window and
        // its frame are gone.
        std::unique_ptr<TDnDataSet> Record;
        QPointer<TRefChoiceFrame> Frame;
        // The body runs before the members are destroyed, so the window and its child frame go
        // while the record they were given a raw pointer to still exists.
        ~TOwner() { delete Window.data(); }
    };
    // row is the _ID_ of the record, column the reference column the frame edits and book the key
    // of the reference book it chooses from. The caller owns the result, and dropping it closes
    // the setup.
    std::unique_ptr<TOwner> MakeOwner(int row, const QString& column, const QString& book)
    {
        auto owner = std::make_unique<TOwner>();
        owner->Window = new QWidget;
        owner->Window->setObjectName(QStringLiteral("TestOwnerForm"));
        auto* layout = new QVBoxLayout(owner->Window);
        owner->Record.reset(new TDnDataSet(nullptr, QStringLiteral("ТАБЛИЦА.ПРОВОДКИ_ТЕСТ"), -1));
        // The condition on _ID_ narrows the table to a single record, so the frame and Value work
        // on the same row.
        owner->Record->AddFieldCondition(QStringLiteral("_ID_"), cds::Value(qint64(row)), QStringLiteral("="),
                                         QStringLiteral("and"), true);
        owner->Frame = new TRefChoiceFrame(owner->Window);
        layout->addWidget(owner->Frame);
        layout->addWidget(new QLineEdit(owner->Window));   // somewhere else to stand
        // Book, record and column are all set before Init, so the text is ready to be checked as
        // soon as MakeOwner returns.
        owner->Frame->RefTableKey = book;
        owner->Frame->SetDataSource(owner->Record.get(), column);
        owner->Window->show();
        owner->Frame->Init();
        return owner;
    }
    // Reads the record's client data set and not the frame, so a check sees what was really
    // written to the column. A reference with nothing chosen reads as 0.
    static int Value(TOwner& o, const char* column)
    {
        return int(o.Record->ctClientDataSet1->FieldByName(QString::fromLatin1(column))->AsInteger());
    }
};

}  // namespace

TEST_F(RefChoiceFrame, ShowsTheElementByTheBooksPresentationOrWhatIsMissing)
{
    struct TCase
    {
        int Row;
        const char* Column;
        QString Book;
        QString Text;
    };
    // The last two cases tell two kinds of missing element apart: the account of row 4 is shown as
    // an invalid reference, while IDANL2DT_ of row 1 is 0 and gets the placeholder.
    const QList<TCase> cases = {
        {2, "IDANL2DT_", QStringLiteral("СПРАВОЧНИК.ТЕСТ"), QStringLiteral("007 Элемент А")},        // code and description
        {1, "IDANL1DT_", QStringLiteral("СПРАВОЧНИК.КОНТРАГЕНТЫ"), QStringLiteral("Поставщик")},     // description
        {1, "IDACCDT_", QStringLiteral("СПРАВОЧНИК.ПЛАН_СЧЕТОВ"), QStringLiteral("60.01")},         // code
        {4, "IDACCDT_", QStringLiteral("СПРАВОЧНИК.ПЛАН_СЧЕТОВ"), QStringLiteral("<<Неверная ссылка>>")},
        {1, "IDANL2DT_", QStringLiteral("СПРАВОЧНИК.ТЕСТ"), QStringLiteral("<...>")},               // none chosen
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Text.toStdString());
        auto owner = MakeOwner(c.Row, QString::fromLatin1(c.Column), c.Book);
        EXPECT_EQ(owner->Frame->ctDBEdit->text(), c.Text);
    }
}

TEST_F(RefChoiceFrame, ChoiceWritesTheChosenIdAndClosingWithoutChoosingKeepsTheValue)
{
    auto owner = MakeOwner(1, QStringLiteral("IDANL2DT_"), QStringLiteral("СПРАВОЧНИК.ТЕСТ"));
    int chosenSignals = 0;
    owner->Frame->OnChoose = [&](TRefChoiceFrame*) { ++chosenSignals; };
    const QString name = owner->Frame->Reference->WindowName;
    WhenChoiceOpen(name, [&] {
        auto* form = FindForm(name);
        // An ASSERT inside the lambda leaves the lambda alone; the test body goes on after
        // ChooseFromReference.
        ASSERT_NE(form, nullptr);
        // Moves the book's own data set to element 104, the record that cmdChooseExecute then
        // takes.
        ASSERT_TRUE(form->Book->MainDataSet->LocateRecord(QStringLiteral("_ID_"), cds::Value(qint64(104)), true));
        // Called directly after the move so that the form has dealt with its new current record
        // before the choice is made.
        form->ctListDataSourceDataChange();
        form->cmdChooseExecute();
    });
    owner->Frame->ChooseFromReference(false);
    EXPECT_EQ(Value(*owner, "IDANL2DT_"), 104);
    EXPECT_EQ(owner->Frame->ctDBEdit->text(), QStringLiteral("009 Элемент В"));
    EXPECT_EQ(chosenSignals, 1);
    // Closed without choosing: the value stays, no choice is reported.
    WhenChoiceOpen(name, [&] { FindForm(name)->close(); });
    owner->Frame->ChooseFromReference(false);
    EXPECT_EQ(Value(*owner, "IDANL2DT_"), 104);
    EXPECT_EQ(chosenSignals, 1);
    // Delete clears the value and shows the placeholder (the edit has no focus).
    owner->Frame->HandleKey(Qt::Key_Delete, owner->Frame->ctDBEdit);
    // Before the key the column held 104, so 0 shows that the value itself was cleared and not
    // just the text.
    EXPECT_EQ(Value(*owner, "IDANL2DT_"), 0);
    EXPECT_EQ(owner->Frame->ctDBEdit->text(), QStringLiteral("<...>"));
}

TEST_F(RefChoiceFrame, AnOwnerClosedWhileItsChoiceWindowIsOpenGetsNothingWritten)
{
    auto owner = MakeOwner(1, QStringLiteral("IDANL2DT_"), QStringLiteral("СПРАВОЧНИК.ТЕСТ"));
    const QString name = owner->Frame->Reference->WindowName;
    WhenChoiceOpen(name, [&] {
        // This runs inside ChooseFromReference of the very frame being destroyed. The choice
        // window is no child of the owner and is still found on the next line.
        delete owner->Window.data();   // the form goes, its frame with it
        auto* form = FindForm(name);
        ASSERT_NE(form, nullptr);
        ASSERT_TRUE(form->Book->MainDataSet->LocateRecord(QStringLiteral("_ID_"), cds::Value(qint64(104)), true));
        form->cmdChooseExecute();
    });
    // A guarded pointer, because the call destroys its own object; afterwards nothing but isNull
    // is asked of it.
    QPointer<TRefChoiceFrame> frame = owner->Frame;
    frame->ChooseFromReference(false);
    EXPECT_TRUE(frame.isNull());
    // Row 1 starts with 0 in this column, so 104 here would mean that the choice was written
    // although its frame was gone.
    EXPECT_EQ(Value(*owner, "IDANL2DT_"), 0);
    // Browse shows that no edit was begun on the record and left open.
    EXPECT_EQ(owner->Record->ctClientDataSet1->State(), cds::DataSetState::Browse);
    Flush();
    EXPECT_EQ(FindForm(name), nullptr);
}

TEST_F(RefChoiceFrame, IncrementalFindOffersFewMatchesAndTakesTheTypedTextLiterally)
{
    struct TCase
    {
        QString Book;
        QString Typed;
        QStringList Items;
    };
    // The typed text is looked for in code and description without regard to case: "00" finds
    // codes 007 to 009, "элемент г" finds "Элемент Г". Six matches are offered and 25 are not, so
    // the limit lies between these. The order of the items counts, since the lists are compared as
    // they stand.
    const QList<TCase> cases = {
        {QStringLiteral("СПРАВОЧНИК.ТЕСТ"), QStringLiteral("00"),
         {QStringLiteral("007 Элемент А"), QStringLiteral("008 Элемент Б"), QStringLiteral("009 Элемент В")}},
        {QStringLiteral("СПРАВОЧНИК.ТЕСТ"), QStringLiteral("элемент г"), {QStringLiteral("Б15 Элемент Г")}},
        {QStringLiteral("СПРАВОЧНИК.ТЕСТ"), QStringLiteral("%"), {}},      // no wildcard: nothing has it
        {QStringLiteral("СПРАВОЧНИК.ТЕСТ"), QStringLiteral("_"), {}},
        {QStringLiteral("СПРАВОЧНИК.ТЕСТ"), QStringLiteral("O'B"), {}},    // a quote is only a character
        {QStringLiteral("СПРАВОЧНИК.ПЛОСКИЙ"), QStringLiteral("Ряд"), {}},  // 25 matches: nothing offered
        {QStringLiteral("СПРАВОЧНИК.ПЛОСКИЙ"), QStringLiteral("Ряд 2"), {QStringLiteral("П20 Ряд 20"),
                                                                         QStringLiteral("П21 Ряд 21"), QStringLiteral("П22 Ряд 22"),
                                                                         QStringLiteral("П23 Ряд 23"), QStringLiteral("П24 Ряд 24"),
                                                                         QStringLiteral("П25 Ряд 25")}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Typed.toStdString());
        auto owner = MakeOwner(1, QStringLiteral("IDANL2DT_"), c.Book);
        owner->Frame->ShowFindBox();
        // Passes the text straight to the handler, without keystrokes; the next test goes through
        // the line edit.
        owner->Frame->FindTextChanged(c.Typed);
        QStringList items;
        for (int i = 0; i < owner->Frame->ctComboBoxFind->count(); ++i)
            items << owner->Frame->ctComboBoxFind->itemText(i);
        EXPECT_EQ(items, c.Items);
        // FoundIDs runs parallel to the items of the box: the first id belongs to the first text,
        // which the steps below rely on.
        EXPECT_EQ(owner->Frame->FoundIDs.size(), c.Items.size());
        // Refilling the list must leave the typed text as it was, or the user could not go on
        // typing.
        EXPECT_EQ(owner->Frame->ctComboBoxFind->currentText(), c.Typed);
        // With no matches FoundIDs is empty and first() must not be called.
        if (!c.Items.isEmpty()) {
            const int first = owner->Frame->FoundIDs.first().toInt();
            owner->Frame->TakeFoundElement(first);
            EXPECT_EQ(Value(*owner, "IDANL2DT_"), first);
            EXPECT_TRUE(owner->Frame->ctComboBoxFind->isHidden());
            // Compares the three-character code, such as "П20" for the last case, to show that the
            // id taken belongs to the first item offered.
            EXPECT_EQ(owner->Frame->ctDBEdit->text().left(3), c.Items.first().left(3));
        }
    }
}

// A user types part of a code into the frame and takes a match of the dropped-down list with the
// mouse or with the keyboard: the frame holds that element.
TEST_F(RefChoiceFrame, AMatchTakenFromTheFindListIsChosen)
{
    struct TCase
    {
        const char* How;
        // Receives the dropped-down list and the item to take. The keyboard case ignores the item
        // and has to reach the same row by its key presses.
        std::function<void(QAbstractItemView*, const QModelIndex&)> Take;
    };
    const QList<TCase> cases = {
        {"click",
         [](QAbstractItemView* list, const QModelIndex& item) {
             // visualRect is in viewport coordinates, so the click goes to the viewport and not to
             // the list itself.
             QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(item).center());
         }},
        {"Down, Down, Enter",
         [](QAbstractItemView* list, const QModelIndex&) {
             // The list opens with no current row: the first Down goes to row 0, the second to row
             // 1, the same item the mouse case clicks.
             QTest::keyClick(list, Qt::Key_Down);
             QTest::keyClick(list, Qt::Key_Down);
             QTest::keyClick(list, Qt::Key_Return);
         }},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.How);
        auto owner = MakeOwner(1, QStringLiteral("IDANL2DT_"), QStringLiteral("СПРАВОЧНИК.ТЕСТ"));
        TRefChoiceFrame* frame = owner->Frame;
        int chosenSignals = 0;
        frame->OnChoose = [&](TRefChoiceFrame*) { ++chosenSignals; };
        owner->Window->activateWindow();
        // Keyboard focus belongs to the active window, so the owner is made active before the edit
        // is clicked.
        QApplication::setActiveWindow(owner->Window);
        QTest::mouseClick(frame->ctDBEdit, Qt::LeftButton);   // no element yet: the find box takes its place
        ASSERT_TRUE(frame->ctComboBoxFind->isVisible());
        QTest::keyClicks(frame->ctComboBoxFind->lineEdit(), QStringLiteral("00"));
        QCoreApplication::processEvents();
        // An ASSERT, because the steps below take row 1 and need it to exist.
        ASSERT_EQ(frame->ctComboBoxFind->count(), 3);
        EXPECT_EQ(frame->ctComboBoxFind->currentText(), QStringLiteral("00"));   // nothing completed into it
        QAbstractItemView* list = frame->ctComboBoxFind->view();
        ASSERT_TRUE(list->isVisible());
        // Row 1 is the second match, "008 Элемент Б", with id 103.
        c.Take(list, list->model()->index(1, 0));
        QCoreApplication::processEvents();
        EXPECT_EQ(Value(*owner, "IDANL2DT_"), 103);
        EXPECT_EQ(frame->FieldValue(), 103);
        EXPECT_TRUE(frame->ctComboBoxFind->isHidden());
        EXPECT_TRUE(frame->ctDBEdit->isVisible());
        EXPECT_EQ(frame->ctDBEdit->text(), QStringLiteral("008 Элемент Б"));
        // Exactly one report, although taking an item also closes the list and hides the find box.
        EXPECT_EQ(chosenSignals, 1);
    }
}

TEST_F(RefChoiceFrame, AccountFiltersBuildTheirClausesAndAdmitTheirAccounts)
{
    auto owner = MakeOwner(1, QStringLiteral("IDACCDT_"), QStringLiteral("СПРАВОЧНИК.ПЛАН_СЧЕТОВ"));
    TRefChoiceFrame& f = *owner->Frame;
    EXPECT_TRUE(f.AccountFitsFilter(30, QString()));   // no filter admits everything
    // IncludeGroup and IFin are set before FilterAccountsUnder, which builds BaseFilter from them.
    f.IncludeGroup = true;
    f.IFin = QStringLiteral("БТ");
    f.FilterAccountsUnder(10);   // the group "101"
    // IncludeGroup adds the group itself (ID_ = 10) to its children (PARENT_=10); IFin is joined
    // with "and", so it narrows both.
    EXPECT_EQ(f.BaseFilter, QStringLiteral("((ID_ = 10) or (PARENT_=10)) and (IFIN_='БТ')"));
    EXPECT_TRUE(f.AccountFitsFilter(11, QStringLiteral("БТ")));
    // Account 11 lies under group 10 but has the wrong IFIN_; in the next check 21 has the right
    // one but lies outside the group. Both conditions must hold.
    EXPECT_FALSE(f.AccountFitsFilter(11, QStringLiteral("ВР")));
    EXPECT_FALSE(f.AccountFitsFilter(21, QStringLiteral("БТ")));
    // The chosen account 60.01 lies outside: the column is cleared.
    EXPECT_EQ(Value(*owner, "IDACCDT_"), 0);
    // The clearing was an edit not yet posted; cancelling it brings 60.01 back for the checks
    // below.
    owner->Record->ctClientDataSet1->Cancel();
    f.IFin.clear();
    f.IncludeGroup = false;
    f.FilterAccountsUnder(21);
    // 21 is an account and no group, so the clause names the account itself even with IncludeGroup
    // off.
    EXPECT_EQ(f.BaseFilter, QStringLiteral("ID_ = 21"));
    EXPECT_TRUE(f.AccountFitsFilter(21, QString()));
    EXPECT_FALSE(f.AccountFitsFilter(22, QString()));
    // The filter admits the account of the record this time, so the column is not cleared.
    EXPECT_EQ(f.ctDBEdit->text(), QStringLiteral("60.01"));
    f.FilterAccountsByCodes({QStringLiteral("60"), QStringLiteral("10"), QStringLiteral("нет такого")});
    // Code 60 is group 20 and gives its children, without the group since IncludeGroup is off;
    // code 10 is the single account 40; the unknown code adds nothing.
    EXPECT_EQ(f.BaseFilter, QStringLiteral("(PARENT_=20) or (ID_ = 40)"));
    f.SetIDFilter(0);
    EXPECT_TRUE(f.BaseFilter.isEmpty());
}

// The pictures of the closing note: a form with an analytics frame and a choice frame whose find
// list is dropped down, and the chart of accounts in group mode with its tree. They are written
// when DN_SCREENSHOT_DIR names a folder.
TEST_F(RefChoiceFrame, PicturesOfAFormWithBothFramesAndOfTheChart)
{
    auto owner = MakeOwner(1, QStringLiteral("IDANL2DT_"), QStringLiteral("СПРАВОЧНИК.ТЕСТ"));
    owner->Frame->ctLabel->setText(QStringLiteral("Элемент:"));
    auto* analit = new TAnalitFrame(owner->Window);
    owner->Window->layout()->addWidget(analit);
    // A second record, row 2, so that the analytics frame and the choice frame show different rows
    // of the table.
    TDnDataSet record(nullptr, QStringLiteral("ТАБЛИЦА.ПРОВОДКИ_ТЕСТ"), -1);
    record.AddFieldCondition(QStringLiteral("_ID_"), cds::Value(qint64(2)), QStringLiteral("="), QStringLiteral("and"), true);
    analit->ctAccountFrame->RefTableKey = QStringLiteral("СПРАВОЧНИК.ПЛАН_СЧЕТОВ");
    analit->SetDataSource(&record, QStringLiteral("IDACCDT_"), {QStringLiteral("IDANL1DT_"), QStringLiteral("IDANL2DT_"),
                                                                QStringLiteral("IDANL3DT_"), QStringLiteral("IDANL4DT_"),
                                                                QStringLiteral("IDANL5DT_")});
    analit->Init();
    analit->MaxLevel = 3;
    analit->FrameResize();
    TAccount account;
    analit->BindAccount(&account);
    owner->Window->resize(420, 260);
    owner->Frame->ShowFindBox();
    owner->Frame->FindTextChanged(QStringLiteral("00"));
    QCoreApplication::processEvents();
    ASSERT_EQ(owner->Frame->ctComboBoxFind->count(), 3);
    // The list sits in a top-level window of its own, which is what has to be visible and be
    // grabbed.
    QWidget* popup = owner->Frame->ctComboBoxFind->view()->window();
    EXPECT_TRUE(popup->isVisible());
    QPixmap picture = owner->Window->grab();
    {
        // The dropped-down list is a window of its own: drawn where it stands over the form.
        QPainter p(&picture);
        // The difference of the two global origins is the popup's place inside the window: a popup
        // at (130, 260) over a window at (100, 200) is drawn at (30, 60). The block ends the
        // painter before the picture is saved.
        p.drawPixmap(popup->mapToGlobal(QPoint(0, 0)) - owner->Window->mapToGlobal(QPoint(0, 0)), popup->grab());
    }
    // Index 0 stands for the first analytics column passed to SetDataSource, IDANL1DT_.
    EXPECT_EQ(analit->ctDBEdit[0]->text(), QStringLiteral("Поставщик"));
    TReferenceForm* chart = OpenBook(QStringLiteral("СПРАВОЧНИК.ПЛАН_СЧЕТОВ"));
    ASSERT_NE(chart, nullptr);
    chart->cmdFindInTreeExecute();
    chart->ctTreeView->expandAll();
    chart->FrameWidget()->resize(760, 420);
    QCoreApplication::processEvents();
    const QPixmap chartPicture = chart->grab();
    EXPECT_GT(chartPicture.width(), 0);
    EXPECT_TRUE(chart->ctTreeView->isVisibleTo(chart));
    // Unset or empty gives an empty string: no files are written, but the checks above have run
    // all the same.
    const QString folder = qEnvironmentVariable("DN_SCREENSHOT_DIR");
    if (!folder.isEmpty()) {
        EXPECT_TRUE(picture.save(folder + QStringLiteral("/frames_find_list.png")));
        EXPECT_TRUE(chartPicture.save(folder + QStringLiteral("/chart_group_mode.png")));
    }
    // Called while record and account still exist: both are locals declared after owner and are
    // destroyed before the window that holds this frame.
    analit->Done();
    chart->close();
    Flush();
}

// With the option "chosen items only" an item of nomenclature chosen in a frame is marked chosen in
// its book and in the cached copy; without it nothing is marked.
TEST_F(RefChoiceFrame, ChoosingAnItemMarksItChosenOnlyWithTheOption)
{
    // Both items start with ISINVIB_ '0', so a '1' found later comes from the choice.
    Config->Exec({QStringLiteral("INSERT INTO SET0202 (ID_, PARENT_, CODE_, DESCR_, ELEMENT_, ISINVIB_) VALUES (7100, 0, 'В1', 'Выбор 1', '1', '0')"),
                  QStringLiteral("INSERT INTO SET0202 (ID_, PARENT_, CODE_, DESCR_, ELEMENT_, ISINVIB_) VALUES (7101, 0, 'В2', 'Выбор 2', '1', '0')")});
    // This is the shared cached data set, so an option set here outlasts the case; the last line
    // of the test puts it back to "0".
    TDnDataSet* options = DnDataContext()->CachedDataSet(QStringLiteral("OptionsDataSet"));
    ASSERT_NE(options, nullptr);
    auto setOption = [options](const QString& value) {
        options->Edit();
        options->SetFieldValue(QStringLiteral("_ISNMINVIB_"), cds::Value(value), true);
        options->Post();
    };
    // Opens a data set of its own to read the book and not the cached copy. A failed open or a
    // missing item gives an empty string, which matches neither "0" nor "1".
    auto stored = [](int id) {
        TDnDataSet set(nullptr, QStringLiteral("СПРАВОЧНИК.НОМЕНКЛАТУРА"), 0);
        set.AddFieldCondition(QStringLiteral("_ID_"), cds::Value(qint64(id)));
        return set.Open() && !set.ctClientDataSet1->IsEmpty() ? set.GetFieldValue(QStringLiteral("_ISINVIB_")).toString().trimmed() : QString();
    };
    struct TCase
    {
        QString Option;
        int Item;
        QString Marked;
    };
    // Each case has its own item, so a mark set in one cannot be mistaken for the result of the
    // other.
    const QList<TCase> cases = {{QStringLiteral("0"), 7101, QStringLiteral("0")}, {QStringLiteral("1"), 7100, QStringLiteral("1")}};
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Item);
        setOption(c.Option);
        auto owner = MakeOwner(1, QStringLiteral("IDANL3DT_"), QStringLiteral("СПРАВОЧНИК.НОМЕНКЛАТУРА"));
        const QString name = owner->Frame->Reference->WindowName;
        WhenChoiceOpen(name, [&] {
            auto* form = FindForm(name);
            ASSERT_NE(form, nullptr);
            ASSERT_TRUE(form->Book->MainDataSet->LocateRecord(QStringLiteral("_ID_"), cds::Value(qint64(c.Item)), true));
            form->ctListDataSourceDataChange();
            form->cmdChooseExecute();
        });
        owner->Frame->ChooseFromReference(false);
        EXPECT_EQ(Value(*owner, "IDANL3DT_"), c.Item);
        EXPECT_EQ(stored(c.Item), c.Marked);
        if (TDnDataSet* cached = DnDataContext()->CachedDataSet(QStringLiteral("NomDataSet"))) {
            // Without the option the item may be absent from the cached copy; with it the item
            // must be there and carry the mark.
            ASSERT_TRUE(cached->LocateRecord(QStringLiteral("_ID_"), cds::Value(qint64(c.Item)), true) || c.Marked == QLatin1String("0"));
            if (c.Marked == QLatin1String("1"))
                EXPECT_EQ(cached->GetFieldValue(QStringLiteral("_ISINVIB_")).toString().trimmed(), QStringLiteral("1"));
        }
    }
    setOption(QStringLiteral("0"));
}
