// The register list window offscreen: choose mode through posted messages with a stand-in document
// window, the actual-quantity fill against balances computed here, the date check, sorting keys and
// the detail panel's lines.

#include "tRegFormsFixture.h"

#include "core/data/uDnDataSet.h"
#include "core/references/uRefValues.h"
#include "core/util/uMessageBox.h"
#include "platform/cds/uClientDataSet.h"
#include "windows/registers/uRegisterActualQuantity.h"
#include "windows/registers/uRegisterFilter.h"
#include "windows/registers/uRegisterForm.h"
#include "shell/mdi/uDnDBGrid.h"

#include <QAction>
#include <QCheckBox>
#include <QPlainTextEdit>
#include "shell/dialogs/uDnButton.h"
#include <QApplication>
#include <QPointer>
#include <QTest>
#include <map>

using namespace tRegForms;

namespace {

// The document side of the choose protocol: a window that keeps the answers it receives.
class TStandInDocument : public QWidget
{
public:
    // The object name is the window's address: the register form gets it as CallerWindow and posts
    // its answer to the window of that name.
    explicit TStandInDocument(const QString& name) { setObjectName(name); }
    QList<int> Answers;

protected:
    // Keeps the chosen card id, or -1 for none, in order of arrival and consumes the event. The
    // type is compared first, which makes the cast valid; other events go on to QWidget.
    bool event(QEvent* e) override
    {
        if (e->type() == TRegisterChosenEvent::EventType) {
            Answers << static_cast<TRegisterChosenEvent*>(e)->WParam;
            return true;
        }
        return QWidget::event(e);
    }
};

// Adds cards with the columns the choose mode filters by, and a register window opened for
// choosing.
template <typename T>
class RegisterForm : public T
{
protected:
    // The item defaults to 1, so cards made without it share an item. The choose test uses this to
    // find a card by item.
    int CardAt(int sclad, int url, double ecol, const QString& name, int item = 1)
    {
        return this->Card(kMaterials, {{QStringLiteral("IDNOM"), cds::Value(item)},
                                       {QStringLiteral("IDSCLAD"), cds::Value(sclad)},
                                       {QStringLiteral("IDURL"), cds::Value(url)},
                                       {QStringLiteral("ECOL"), cds::Value(ecol)},
                                       {QStringLiteral("SHOTDESCR"), cds::Value(name)}});
    }
    // The choose mode and the caller's name are set on the register before the window is
    // constructed, so the window knows its mode from the start. The tests release the result by
    // deleting the window.
    TRegisterForm* OpenChooser(const QString& caller)
    {
        auto* reg = new TRegister(nullptr, true, false, kMaterials);
        reg->Services = &this->Db()->Services;
        reg->ChoiceMode = true;
        reg->CallerWindow = caller;
        return new TRegisterForm(reg, QStringLiteral("Регистр"), 0, QStringLiteral("REGISTER_MN01_"),
                                 QStringLiteral("REGISTER_MN01"));
    }
    static int CurrentId(TRegisterForm* form)
    {
        return RefIdOf(form->GridDataSet->GetFieldValue(QStringLiteral("_ID_")));
    }
};

TYPED_TEST_SUITE(RegisterForm, Suites);

TYPED_TEST(RegisterForm, ChooseModeFiltersByTheDocumentAndAnswersWithTheCard)
{
    // Two cards match warehouse 1 and IdUrl 1. The next two differ in just one of these each, so a
    // count of 2 proves that both conditions are applied.
    const int a = this->CardAt(1, 1, 5, QStringLiteral("А"));
    const int b = this->CardAt(1, 1, 2, QStringLiteral("Б"), 2);
    this->CardAt(2, 1, 4, QStringLiteral("В"));
    this->CardAt(1, 2, 4, QStringLiteral("Г"));
    TStandInDocument document(QStringLiteral("FDOCUMENT_77_"));
    QPointer<TRegisterForm> form = this->OpenChooser(document.objectName());
    ASSERT_TRUE(form->Register);
    EXPECT_TRUE(ShownIds(form->GridDataSet).isEmpty()) << "empty until the document's parameters arrive";

    TRegister* reg = form->Register;
    // Set before the event is posted, since the window takes the parameters from the register when
    // it handles the event. IdReg names the card to stand on.
    reg->IdUrl = 1;
    reg->IdSclad = 1;
    reg->IdReg = b;
    ASSERT_TRUE(PostToWindowNamed(form->objectName(), new QEvent(RegisterChooseEventType)));
    // Posted events are delivered only when the event loop runs, so the results can be checked
    // only after this.
    Settle();
    EXPECT_EQ(ShownIds(form->GridDataSet).size(), 2);
    EXPECT_EQ(this->CurrentId(form), b);
    // In choose mode the document decides the filter, so the user must not be able to clear it.
    EXPECT_FALSE(form->ctBitBtnClearFormFilter->isEnabled());

    // Enter answers with the id of the current card and Escape with -1. Both answers travel as
    // posted events, and the window stays usable for the next request.
    QTest::keyClick(form->ctDBGrid, Qt::Key_Return);
    QTest::keyClick(form->ctDBGrid, Qt::Key_Escape);
    Settle();
    EXPECT_EQ(document.Answers, (QList<int>{b, -1}));

    // The same parameters again only reposition: a card made meanwhile is not read.
    this->CardAt(1, 1, 9, QStringLiteral("Д"));
    // Without a card id the window looks for the item. Item 1 is on card a, the default of CardAt,
    // while b was made with item 2, so the cursor has to move from b to a.
    reg->IdReg = 0;
    reg->IdNom = 1;
    PostToWindowNamed(form->objectName(), new QEvent(RegisterChooseEventType));
    Settle();
    // Still 2 and not 3: the new card also matches, so a fresh read would have shown it.
    EXPECT_EQ(ShownIds(form->GridDataSet).size(), 2);
    EXPECT_EQ(this->CurrentId(form), a);

    // "Подробно" shows the lines of the current card below the list.
    form->ctDBCheckBoxIsDetInfo->setChecked(true);
    EXPECT_FALSE(form->ctPanelDetailInfo->isHidden());
    EXPECT_TRUE(form->ctMemoDetailInfo->toPlainText().contains(QStringLiteral("Склад: ["))) << form->ctMemoDetailInfo->toPlainText().toStdString();
    // Runs only when the environment variable names a folder, and not for DBF, so an ordinary run
    // neither shows the window nor writes files.
    if (const QString pictures = qEnvironmentVariable("DN_SCREENSHOT_DIR"); !pictures.isEmpty() && this->Db()->Kind != QLatin1String("DBF")) {
        form->resize(900, 420);
        form->show();
        Settle();
        EXPECT_TRUE(form->grab().save(pictures + QStringLiteral("/regwin-choose_list.png")));
    }

    // Parameters that match nothing: an empty list, and Esc answers -1.
    reg->IdUrl = 999;
    reg->IdReg = 12345;
    PostToWindowNamed(form->objectName(), new QEvent(RegisterChooseEventType));
    Settle();
    EXPECT_TRUE(ShownIds(form->GridDataSet).isEmpty());
    QTest::keyClick(form->ctDBGrid, Qt::Key_Return);
    QTest::keyClick(form->ctDBGrid, Qt::Key_Escape);
    Settle();
    // Enter on an empty list also answers -1, so both keys add one and the document is never left
    // without a reply.
    EXPECT_EQ(document.Answers, (QList<int>{b, -1, -1, -1}));
    delete form.data();
}

// The window knows its caller by name and not by pointer, so a caller that has closed is simply
// not found when the answer is posted.
TYPED_TEST(RegisterForm, AChoiceForAWindowThatHasClosedIsDropped)
{
    auto* document = new TStandInDocument(QStringLiteral("FDOCUMENT_78_"));
    QPointer<TRegisterForm> form = this->OpenChooser(document->objectName());
    delete document;
    form->PostChoice(true);   // nothing to receive it: no crash, nothing posted
    Settle();
    // A false result tells that no window has this name any more.
    EXPECT_FALSE(PostToWindowNamed(QStringLiteral("FDOCUMENT_78_"), new TRegisterChosenEvent(1, 0)));
    delete form.data();
}

// Computes the expected quantity of each card next to the movements it creates, then compares it
// with what the fill has written.
TYPED_TEST(RegisterForm, ActualQuantityIsTheBalanceOfTheDayBeforeWrittenInBatches)
{
    // 70 cards (more than one batch) with begin balances and movements around the date.
    std::map<int, double> expected;
    const QDate date(2024, 3, 10);
    // The begin balance n differs from card to card, so values written to the wrong card are
    // noticed. FCOL starts at -1, which no expected balance equals, so a card that was skipped is
    // noticed too.
    for (int n = 0; n < 70; ++n) {
        const int card = this->Card(kMaterials, {{QStringLiteral("IDNOM"), cds::Value(n + 1)},
                                                 {QStringLiteral("IDSCLAD"), cds::Value(1)},
                                                 {QStringLiteral("BCOL"), cds::Value(double(n))},
                                                 {QStringLiteral("ECOL"), cds::Value(1.0)},
                                                 {QStringLiteral("FCOL"), cds::Value(-1.0)}});
        // Kept in step with the movements below. For n = 6 it is 6 + 10 - 4 = 12; the 100 received
        // on the date itself is not added.
        double q = n;
        this->Move(kMaterials, card, QDate(2024, 2, 1), false, 10, 100);
        q += 10;
        if (n % 3 == 0) {
            this->Move(kMaterials, card, date.addDays(-1), true, 4, 40);   // the day before counts
            q -= 4;
        }
        if (n % 2 == 0)
            this->Move(kMaterials, card, date, false, 100, 1000);          // the day itself does not
        expected[card] = q;
    }
    // A card of another warehouse is not in the list and keeps its value.
    const int other = this->Card(kMaterials, {{QStringLiteral("IDSCLAD"), cds::Value(2)},
                                              {QStringLiteral("ECOL"), cds::Value(1.0)},
                                              {QStringLiteral("FCOL"), cds::Value(-1.0)}});
    TRegister reg(nullptr, true, false, kMaterials);
    reg.Services = &this->Db()->Services;
    // Lies before the first movement, 1 February, so all movements made here fall after it.
    reg.StartBalanceDate = QDate(2024, 1, 1);
    TRegisterFilter f(nullptr, &reg);
    ASSERT_TRUE(f.Open());
    TDnDataSet* row = f.FilterDataSet;
    row->Edit();
    // The fill works on the cards the list shows. Narrowing the list to warehouse 1 keeps the card
    // in warehouse 2 out of it.
    row->SetFieldValue(QStringLiteral("_IDSCLAD_"), cds::Value(1));
    row->Post();
    f.SetFlag("_ISREFRESH_", true);
    f.ApplyFormFilter(false);
    ASSERT_EQ(ShownIds(reg.MainDataSet).size(), 70);
    QStringList statuses;
    // The callback collects the progress texts. The checks below expect a halfway step of the
    // recalculation, a finished fill and, last, an empty text that clears the status.
    ASSERT_TRUE(FillActualQuantity(&reg, date, [&statuses](const QString& s) { statuses << s; }));
    EXPECT_TRUE(statuses.contains(QStringLiteral("Пересчет регистра - 50%")));
    EXPECT_TRUE(statuses.contains(QStringLiteral("Заполнение - 100%")));
    EXPECT_EQ(statuses.last(), QString());
    int checked = 0;
    for (const auto& r : this->Db()->Rows(kMaterials)) {
        const int id = int(tRegisterFixture::Num(r, "ID_"));
        if (id == other) {
            EXPECT_EQ(tRegisterFixture::Num(r, "FCOL_"), -1);
            continue;
        }
        // at() throws for an id that is not in the map, so an unexpected card cannot pass as a
        // quantity of 0.
        EXPECT_DOUBLE_EQ(tRegisterFixture::Num(r, "FCOL_"), expected.at(id)) << "card " << id;
        EXPECT_DOUBLE_EQ(tRegisterFixture::Num(r, "ECOL_"), 1) << "the recalculation itself is not written";
        ++checked;
    }
    // Makes sure the loop has compared all 70 cards and did not pass for lack of rows.
    EXPECT_EQ(checked, 70);
}

// For fixed assets a row of the turnover table carries the quantity after the event, not a change
// to add up, so the last row before the date gives the answer.
TYPED_TEST(RegisterForm, ActualQuantityOfFixedAssetsComesFromTheStateOfTheDayBefore)
{
    // The card's own quantity, 10, differs from both states, so it cannot be mistaken for the
    // result.
    const int card = this->Card(kAssets, {{QStringLiteral("ECOL"), cds::Value(10.0)}, {QStringLiteral("FCOL"), cds::Value(0.0)}});
    auto state = [this, card](const QDate& d, double ecol) {
        this->Db()->Insert(kAssets + QStringLiteral("_ОБОРОТЫ"), {{QStringLiteral("CONNECT"), cds::Value(card)},
                                                                  {QStringLiteral("DOCDATE"), cds::Value(d)},
                                                                  {QStringLiteral("DOCTIME"), cds::Value(QStringLiteral("10:00:00"))},
                                                                  {QStringLiteral("ECOL"), cds::Value(ecol)}});
    };
    state(QDate(2024, 1, 5), 4);
    state(QDate(2024, 3, 10), 7);
    TRegister reg(nullptr, false, false, kAssets);
    reg.Services = &this->Db()->Services;
    ASSERT_TRUE(reg.Open());
    ASSERT_TRUE(FillActualQuantity(&reg, QDate(2024, 3, 10)));
    // For 10 March the row of that same day is too late, which leaves the state of 5 January: 4.
    EXPECT_DOUBLE_EQ(tRegisterFixture::Num(this->Db()->Rows(kAssets).first(), "FCOL_"), 4);
    // One day later the row of 10 March is the latest before the date, so the quantity becomes 7.
    // The second fill also replaces the value written by the first.
    ASSERT_TRUE(FillActualQuantity(&reg, QDate(2024, 3, 11)));
    EXPECT_DOUBLE_EQ(tRegisterFixture::Num(this->Db()->Rows(kAssets).first(), "FCOL_"), 7);
}

// The date typed by the user is checked before anything is filled; a bad one gives a message and
// leaves the cards alone.
TYPED_TEST(RegisterForm, ATextThatIsNoDateChangesNothing)
{
    this->CardAt(1, 1, 5, QStringLiteral("А"));
    auto* reg = new TRegister(nullptr, true, false, kMaterials);
    reg->Services = &this->Db()->Services;
    QPointer<TRegisterForm> form = new TRegisterForm(reg, QStringLiteral("Регистр"), 0, QStringLiteral("REGISTER_MN01_"),
                                                     QStringLiteral("REGISTER_MN01"));
    EXPECT_EQ(form->findChildren<QAction*>(QStringLiteral("cmdSetFCol")).size(), 1);
    // The first text has the right form but names a day that does not exist, the second is no date
    // at all.
    for (const QString& text : {QStringLiteral("31.02.2024"), QStringLiteral("завтра")}) {
        // Replaces the input dialog, which would otherwise wait for a user. Returning true stands
        // for OK with the given text.
        form->InputQuery = [text](const QString& title, const QString& prompt, QString& value) {
            EXPECT_EQ(title, QStringLiteral("Заполнить поле остатками на"));
            EXPECT_EQ(prompt, QStringLiteral("Дата в формате дд.мм.гггг"));
            value = text;
            return true;
        };
        // A new script for each text, so the count of 1 below applies to this attempt alone.
        TScriptedMessageBoxes answers({IDOK});
        form->cmdSetFCol->trigger();
        ASSERT_EQ(answers.Asked().size(), 1u);
        EXPECT_EQ(answers.Asked()[0].Text, QStringLiteral("Неверная дата!"));
        EXPECT_EQ(answers.Asked()[0].Caption, QStringLiteral("Ошибка"));
    }
    // The card was made without an actual quantity, which reads as 0 and must still do so.
    EXPECT_DOUBLE_EQ(tRegisterFixture::Num(this->Db()->Rows(kMaterials).first(), "FCOL_"), 0);
    delete form.data();
}

// Switches free editing off and on, then changes one column through the list and follows it into
// the table and the protocol.
TYPED_TEST(RegisterForm, AnAdministratorsEditOfACardIsWrittenWithItsOldAndNewValueInTheProtocol)
{
    const int card = this->CardAt(1, 1, 5, QStringLiteral("А"));
    auto* reg = new TRegister(nullptr, true, false, kMaterials);
    reg->Services = &this->Db()->Services;
    QPointer<TRegisterForm> form = new TRegisterForm(reg, QStringLiteral("Регистр материалов"), 0,
                                                     QStringLiteral("REGISTER_MN01_"), QStringLiteral("REGISTER_MN01"));
    TDnDataSet* cards = form->GridDataSet;
    // Others type only into the actual quantity.
    form->FreeEditing = false;
    // The flag takes effect on the data set in the idle handler, so the handler has to run after
    // each change of the flag.
    form->ApplicationEvents1Idle();
    EXPECT_TRUE(cards->ctClientDataSet1->ReadOnly());
    form->FreeEditing = true;
    form->ApplicationEvents1Idle();
    ASSERT_FALSE(cards->ctClientDataSet1->ReadOnly());
    ASSERT_TRUE(cards->LocateRecord(QStringLiteral("_ID_"), cds::Value(card), true, cds::LocateDefault));
    cards->Edit();
    cards->SetFieldValue(QStringLiteral("_ECOL_"), cds::Value(7.0));
    cards->Post();
    // Post has changed only the loaded rows; this call writes them to the database and adds the
    // protocol row.
    form->cmdWriteExecute();
    EXPECT_DOUBLE_EQ(tRegisterFixture::Num(this->Db()->Rows(kMaterials).first(), "ECOL_"), 7);
    const auto protocol = this->Db()->Rows(QStringLiteral("ЖУРНАЛ.ПРОТОКОЛ_ДЕЙСТВИЙ"));
    // One edited column gives one row, whose text names the card, the column and both values.
    ASSERT_EQ(protocol.size(), 1);
    EXPECT_EQ(tRegisterFixture::Text(protocol.first(), "DESCR_"),
              QStringLiteral("Корректировка регистра: ID_=%1: ECOL_ 5 -> 7").arg(card));
    EXPECT_EQ(tRegisterFixture::Text(protocol.first(), "OBJTYPE_"), QStringLiteral("Регистр Мат."));
    delete form.data();
}

// Lookup columns map to the id column of the card, as IDDESCR_IDMOL_ does to _IDMOL_. The item is
// the exception: its name and code are sorted by the card's own _SHOTDESCR_ and _SHOTCODE_. A
// plain column gets a leading underscore, and calculated or empty names give an empty key, meaning
// no sorting.
TEST(RegisterFormKeys, LookupColumnsSortByTheIdBehindThem)
{
    const std::pair<const char*, const char*> cases[] = {
        {"IDDESCR_IDNOM_", "_SHOTDESCR_"}, {"IDCODE_IDNOM_", "_SHOTCODE_"}, {"IDDESCR_IDMOL_", "_IDMOL_"},
        {"IDCODE_IDACC_", "_IDACC_"},     {"ECOL_", "_ECOL_"},             {"CALC_PR_", ""},
        {"CALC_EIZM_", ""},               {"", ""}};
    for (const auto& [column, key] : cases)
        EXPECT_EQ(TRegisterForm::SortKeyOfColumn(QString::fromLatin1(column)), QString::fromLatin1(key)) << column;
    EXPECT_EQ(ParseActualQuantityDate(QStringLiteral("01.03.2024")), QDate(2024, 3, 1));
    // Only day.month.year is accepted; a date in ISO order gives an invalid QDate.
    EXPECT_FALSE(ParseActualQuantityDate(QStringLiteral("2024-03-01")).isValid());
}

// The panel's text is one string with lines parted by "\r\n". The numbers and order of lines
// differ between the two kinds of register, so each is checked by position.
TYPED_TEST(RegisterForm, DetailPanelLinesOfAMaterialsAndAFixedAssetCard)
{
    this->Card(kMaterials, {{QStringLiteral("SHOTCODE"), cds::Value(QStringLiteral("М-1"))},
                            {QStringLiteral("ESUMEDSEB"), cds::Value(1234.5)},
                            {QStringLiteral("ECOL"), cds::Value(3.0)},
                            {QStringLiteral("ESUMSEB"), cds::Value(3703.5)},
                            {QStringLiteral("IFIN"), cds::Value(QStringLiteral("2"))}});
    TRegister stock(nullptr, true, false, kMaterials);
    ASSERT_TRUE(stock.Open());
    const QStringList lines = TRegisterForm::DetailInfoText(&stock, true).split(QStringLiteral("\r\n"));
    ASSERT_EQ(lines.size(), 6);
    EXPECT_TRUE(lines[0].startsWith(QStringLiteral("М-1 ["))) << lines[0].toStdString();
    EXPECT_TRUE(lines[2].endsWith(QStringLiteral("ИФ: [2]"))) << lines[2].toStdString();
    EXPECT_TRUE(lines[3].startsWith(QStringLiteral("Поставщик: ["))) << lines[3].toStdString();
    // Spaces and no-break spaces, which may group the digits, are taken out before comparing, so
    // the expected text is written without any. The price has six decimals, the quantity four and
    // the sum two.
    EXPECT_EQ(QString(lines[4]).remove(QChar(0xA0)).remove(QLatin1Char(' ')),
              QStringLiteral("Цена:[1234,500000]Кол-во:[3,0000]Сумма:[3703,50]"));
    this->Card(kAssets, {{QStringLiteral("CONDITION"), cds::Value(QStringLiteral("5"))},
                         {QStringLiteral("AMSPOSOB"), cds::Value(QStringLiteral("1"))},
                         {QStringLiteral("SROKPI"), cds::Value(60)}});
    TRegister assets(nullptr, false, false, kAssets);
    ASSERT_TRUE(assets.Open());
    // The flag is false here, matching the register's own second argument, and the text has seven
    // lines instead of six.
    const QStringList os = TRegisterForm::DetailInfoText(&assets, false).split(QStringLiteral("\r\n"));
    ASSERT_EQ(os.size(), 7);
    // The stored codes are shown as texts: state 5 in capitals and method 1 as the linear method.
    // The useful life, 60, is shown as it is stored.
    EXPECT_EQ(os[3], QStringLiteral("Состояние: [ВЫБЫЛО] Способ амортизации: [Линейный способ] Срок пол.исп.(мес.): [60]"));
}

}  // namespace
