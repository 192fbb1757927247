// The reference choice frame over a record of the test table: display texts, the choice through
// the book's window, the incremental find, the account filters and an owner that goes while its
// choice window is open.
#include "tReferencesFixture.h"

#include "core/data/uDnDataSet.h"
#include "platform/cds/uClientDataSet.h"
#include "references/uRefChoiceFrame.h"

#include <QComboBox>
#include <QLineEdit>
#include <QTimer>
#include <QVBoxLayout>

using namespace tReferencesFixture;

namespace {

// The tests drive the frame by calling its methods directly and then read the record's column back
// through Value, so both the displayed text and the stored id are checked.
class RefChoiceFrame : public TReferencesSuite
{
protected:
    // A small owner window with one record of the test table and a frame on one of its columns.
    struct TOwner
    {
        // The window and the frame are held by QPointer because a test may delete the window
        // early. Both pointers then turn null, and the delete in the destructor does nothing.
        QPointer<QWidget> Window;
        // The record belongs to this struct and not to the window, so it can still be read after
        // the window and its frame are gone.
        std::unique_ptr<TDnDataSet> Record;
        QPointer<TRefChoiceFrame> Frame;
        // The destructor body runs before the members are destroyed, so the window and its frame
        // go first, while the record they are bound to still exists.
        ~TOwner() { delete Window.data(); }
    };
    // Narrows the record to the one row whose _ID_ equals the given number, then binds a new frame
    // to the column. The book and the data source are set before Init, which comes last, after the
    // window is shown.
    std::unique_ptr<TOwner> MakeOwner(int row, const QString& column, const QString& book)
    {
        auto owner = std::make_unique<TOwner>();
        owner->Window = new QWidget;
        owner->Window->setObjectName(QStringLiteral("TestOwnerForm"));
        auto* layout = new QVBoxLayout(owner->Window);
        owner->Record.reset(new TDnDataSet(nullptr, QStringLiteral("ТАБЛИЦА.ПРОВОДКИ_ТЕСТ"), -1));
        owner->Record->AddFieldCondition(QStringLiteral("_ID_"), cds::Value(qint64(row)), QStringLiteral("="),
                                         QStringLiteral("and"), true);
        owner->Frame = new TRefChoiceFrame(owner->Window);
        layout->addWidget(owner->Frame);
        layout->addWidget(new QLineEdit(owner->Window));   // somewhere else to stand
        owner->Frame->RefTableKey = book;
        owner->Frame->SetDataSource(owner->Record.get(), column);
        owner->Window->show();
        owner->Frame->Init();
        return owner;
    }
    // Reads the column from the client data set itself, not from the frame's text. A cleared
    // column reads as 0, which is what the tests compare with.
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
    // The last two cases keep two states apart: a stored id that leads to no element shows the
    // wrong-reference text, while a column with nothing chosen shows the short placeholder.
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
    // The callback has to be armed before ChooseFromReference, because the result is checked
    // straight after that call returns: the window opens, is used and closes within it.
    WhenChoiceOpen(name, [&] {
        auto* form = FindForm(name);
        // ASSERT macros return only from this lambda, so after a failure here the rest of the test
        // still runs.
        ASSERT_NE(form, nullptr);
        ASSERT_TRUE(form->Book->MainDataSet->LocateRecord(QStringLiteral("_ID_"), cds::Value(qint64(104)), true));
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
    EXPECT_EQ(Value(*owner, "IDANL2DT_"), 0);
    EXPECT_EQ(owner->Frame->ctDBEdit->text(), QStringLiteral("<...>"));
}

TEST_F(RefChoiceFrame, AnOwnerClosedWhileItsChoiceWindowIsOpenGetsNothingWritten)
{
    auto owner = MakeOwner(1, QStringLiteral("IDANL2DT_"), QStringLiteral("СПРАВОЧНИК.ТЕСТ"));
    // The name is copied now because it is reached through the frame, which is deleted before the
    // name is used again.
    const QString name = owner->Frame->Reference->WindowName;
    WhenChoiceOpen(name, [&] {
        // Deleting the window nulls owner->Window and owner->Frame in the middle of the frame's
        // own ChooseFromReference call, which must therefore not touch its members afterwards.
        delete owner->Window.data();   // the form goes, its frame with it
        auto* form = FindForm(name);
        ASSERT_NE(form, nullptr);
        ASSERT_TRUE(form->Book->MainDataSet->LocateRecord(QStringLiteral("_ID_"), cds::Value(qint64(104)), true));
        form->cmdChooseExecute();
    });
    QPointer<TRefChoiceFrame> frame = owner->Frame;
    frame->ChooseFromReference(false);
    EXPECT_TRUE(frame.isNull());
    EXPECT_EQ(Value(*owner, "IDANL2DT_"), 0);
    // Browse state shows that the record was not even put into edit mode, beyond the value being
    // unchanged.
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
    // The typed text is matched against both parts of the display: "00" finds the codes 007 to
    // 009, and "элемент г" finds a description regardless of case. Six matches are all listed,
    // while 25 give an empty list instead of a shortened one.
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
        owner->Frame->FindTextChanged(c.Typed);
        QStringList items;
        for (int i = 0; i < owner->Frame->ctComboBoxFind->count(); ++i)
            items << owner->Frame->ctComboBoxFind->itemText(i);
        EXPECT_EQ(items, c.Items);
        EXPECT_EQ(owner->Frame->FoundIDs.size(), c.Items.size());
        // Adding the first item to an empty QComboBox makes it current and would replace the typed
        // text, so the text has to survive the filling.
        EXPECT_EQ(owner->Frame->ctComboBoxFind->currentText(), c.Typed);
        if (!c.Items.isEmpty()) {
            // FoundIDs runs parallel to the items, so the first id must belong to the first text.
            // Comparing the first three characters, such as "007", confirms the pairing after the
            // element is taken.
            const int first = owner->Frame->FoundIDs.first().toInt();
            owner->Frame->TakeFoundElement(first);
            EXPECT_EQ(Value(*owner, "IDANL2DT_"), first);
            EXPECT_TRUE(owner->Frame->ctComboBoxFind->isHidden());
            EXPECT_EQ(owner->Frame->ctDBEdit->text().left(3), c.Items.first().left(3));
        }
    }
}

TEST_F(RefChoiceFrame, AccountFiltersBuildTheirClausesAndAdmitTheirAccounts)
{
    auto owner = MakeOwner(1, QStringLiteral("IDACCDT_"), QStringLiteral("СПРАВОЧНИК.ПЛАН_СЧЕТОВ"));
    TRefChoiceFrame& f = *owner->Frame;
    EXPECT_TRUE(f.AccountFitsFilter(30, QString()));   // no filter admits everything
    // IncludeGroup and IFin are set before FilterAccountsUnder, which builds its clause from them.
    f.IncludeGroup = true;
    f.IFin = QStringLiteral("БТ");
    f.FilterAccountsUnder(10);   // the group "101"
    EXPECT_EQ(f.BaseFilter, QStringLiteral("((ID_ = 10) or (PARENT_=10)) and (IFIN_='БТ')"));
    // Account 11 passes both parts of the clause. The next two checks break one part each: 11 with
    // another IFin value, then 21, which has the right value but lies outside group 10.
    EXPECT_TRUE(f.AccountFitsFilter(11, QStringLiteral("БТ")));
    EXPECT_FALSE(f.AccountFitsFilter(11, QStringLiteral("ВР")));
    EXPECT_FALSE(f.AccountFitsFilter(21, QStringLiteral("БТ")));
    // The chosen account 60.01 lies outside: the column is cleared.
    EXPECT_EQ(Value(*owner, "IDACCDT_"), 0);
    // Cancel drops the pending clearing and brings 60.01 back, so the next filter starts with an
    // account chosen. Filter 21 admits it, and the text stays.
    owner->Record->ctClientDataSet1->Cancel();
    f.IFin.clear();
    f.IncludeGroup = false;
    f.FilterAccountsUnder(21);
    EXPECT_EQ(f.BaseFilter, QStringLiteral("ID_ = 21"));
    EXPECT_TRUE(f.AccountFitsFilter(21, QString()));
    EXPECT_FALSE(f.AccountFitsFilter(22, QString()));
    EXPECT_EQ(f.ctDBEdit->text(), QStringLiteral("60.01"));
    // Codes are resolved to ids and their clauses joined with "or". Three codes give two clauses
    // here, because the unknown one adds nothing.
    f.FilterAccountsByCodes({QStringLiteral("60"), QStringLiteral("10"), QStringLiteral("нет такого")});
    EXPECT_EQ(f.BaseFilter, QStringLiteral("(PARENT_=20) or (ID_ = 40)"));
    // An id of 0 removes the filter instead of building a clause that looks for id 0.
    f.SetIDFilter(0);
    EXPECT_TRUE(f.BaseFilter.isEmpty());
}
