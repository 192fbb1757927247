// The window of the average cost, offscreen through its controls, on the documents configuration:
// a month with transfers both ways between two baskets is run, the message list shows the cycle,
// the issue is re-priced; the goods command follows its own write right.

#include "tDocumentFixture.h"
#include "tProcessingFixture.h"

#include "core/data/uDnDataSet.h"
#include "core/util/uMessageBox.h"
#include "engine/registers/uRegisterValues.h"
#include "engine/documents/uDocument.h"
#include "service/processing/uAverageCost.h"
#include "service/processing/uBatchPosting.h"
#include "service/processing/uCheckSCardRegister.h"
#include "service/processing/uCheckSCardRegisterForm.h"
#include "service/processing/uCountSredSKForm.h"
#include "shell/dialogs/uChoiceDialogs.h"
#include "shell/dialogs/uDnButton.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QListWidget>
#include <QRadioButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace tProcessingFixture;

namespace tCountSredSKForm {

// Runs on either storage: T::value is handed to the base suite, where true selects the dBASE
// folder and false Firebird. The helpers write straight through the data layer, so a test lays its
// cards and movements down first and then lets the window or the processing object read them. The
// base supplies Host() and Entity.
template <typename T>
class CountSredSK : public TProcessingSuite<T::value>
{
public:
    // Stores the period of totals in the host's options record, which outlives the call and is
    // shared by whatever reads the options later. An invalid QDate is written as a null value, so
    // SetRange(QDate(), QDate()) clears the period. A failed ASSERT_TRUE returns from this helper
    // alone; the calling test goes on.
    void SetRange(const QDate& b, const QDate& e)
    {
        TDnDataSet* options = this->Host().DataSetByName(QStringLiteral("OptionsDataSet"));
        ASSERT_TRUE(options && options->RecordCount() > 0);
        options->Edit();
        options->SetFieldValue(QStringLiteral("_BDATEITOG_"), b.isValid() ? cds::Value(b) : cds::Value());
        options->SetFieldValue(QStringLiteral("_EDATEITOG_"), e.isValid() ? cds::Value(e) : cds::Value());
        options->Post();
        options->ApplyUpdates(false);
    }
    // Changes the cost method in the entity's own record through a separate dataset limited to
    // that ID_. Post keeps the edit in the dataset, and ApplyUpdates is what sends it to storage,
    // so the method has to be set before a run reads it.
    void SetMethod(const char* method)
    {
        TDnDataSet entity(nullptr, QStringLiteral("СПРАВОЧНИК.ЮРЛИЦА"));
        entity.AddCondition(QStringLiteral("(ID_ = %1)").arg(this->Entity), true);
        ASSERT_TRUE(entity.Open());
        entity.Edit();
        entity.SetFieldValue(QStringLiteral("_METODTMC_"), cds::Value(QString::fromLatin1(method)));
        entity.Post();
        ASSERT_TRUE(entity.ApplyUpdates(false));
    }
    // Adds one movement of May 2024 and returns its ID_. The last argument has three meanings: 0
    // marks the issuing side of a transfer, a positive value marks the receiving side and names
    // the issue it belongs to, and a negative value makes an ordinary movement. With -1 the row
    // gets ISVNPER_ "0" and IDVNRASH_ 0, since std::max keeps the -1 itself out of the table.
    int Move(int card, int day, bool credit, double qty, double sum, int issueId = 0)
    {
        // The credit flag also picks the quantity column, so a row carries either CREDCOL_ or
        // DEBCOL_, while the sum goes to SUMSEB_ in both cases without a sign.
        return this->Host().AddRow(QStringLiteral("РЕГИСТР.МАТЕРИАЛЫ_ОБОРОТЫ"),
                                   {{QStringLiteral("CONNECT_"), card},
                                    {QStringLiteral("DOCDATE_"), QDate(2024, 5, day)},
                                    {QStringLiteral("DOCTIME_"), QStringLiteral("10:00:00")},
                                    {QStringLiteral("ISCREDIT_"), credit ? QStringLiteral("1") : QStringLiteral("0")},
                                    {credit ? QStringLiteral("CREDCOL_") : QStringLiteral("DEBCOL_"), qty},
                                    {QStringLiteral("SUMSEB_"), sum},
                                    {QStringLiteral("ISVNPER_"), issueId >= 0 ? QStringLiteral("1") : QStringLiteral("0")},
                                    {QStringLiteral("IDVNRASH_"), std::max(issueId, 0)}});
    }
};

using Storages = ::testing::Types<std::false_type, std::true_type>;
// Each test below is instantiated twice, once per storage, with the same expected numbers.
TYPED_TEST_SUITE(CountSredSK, Storages);

// Follows the costs round a cycle: data is written, the window is driven by its controls, then the
// message list and the stored issue are checked. The five movements start with a sum of 1, far
// from the expected 79.59, so the final check cannot pass on a value that was left untouched.
TYPED_TEST(CountSredSK, ARunShowsTheCycleAndRepricesTheMonth)
{
    auto& host = this->Host();
    // The totals period has to take in May 2024, the month chosen in the window below and the one
    // in which Move dates its rows.
    this->SetRange(QDate(2024, 1, 1), QDate(2024, 5, 31));
    this->SetMethod("5");
    const int item = host.AddRow(QStringLiteral("СПРАВОЧНИК.МАТЕРИАЛЫ"),
                                 {{QStringLiteral("CODE_"), QStringLiteral("КР-1")}, {QStringLiteral("DESCR_"), QStringLiteral("Краска белая")},
                                  {QStringLiteral("ELEMENT_"), QStringLiteral("1")}});
    // Both cards are for the same item and entity and differ by account, which makes them two
    // separate baskets of one material. The begin sum is written to BSUMSEB_ and BSNUSEB_ alike.
    auto card = [&](int account, double qty, double sum) {
        return host.AddRow(QStringLiteral("РЕГИСТР.МАТЕРИАЛЫ"), {{QStringLiteral("IDNOM_"), item},
                                                                {QStringLiteral("IDURL_"), this->Entity},
                                                                {QStringLiteral("IDACC_"), account},
                                                                {QStringLiteral("BCOL_"), qty},
                                                                {QStringLiteral("BSUMSEB_"), sum},
                                                                {QStringLiteral("BSNUSEB_"), sum}});
    };
    // Basket 1 (10 for 100) and basket 2 (10 for 300) send each other 2 and 1 in May: a cycle.
    const int a = card(1001, 10, 100), b = card(1002, 10, 300);
    // The issue has to be added before its receipt, because the receipt stores the ID_ that AddRow
    // returned for the issue. Here the row on basket 2 gets out1 in IDVNRASH_, and the return
    // transfer is tied to out2 in the same way.
    const int out1 = this->Move(a, 5, true, 2, 1);
    this->Move(b, 5, false, 2, 1, out1);
    const int out2 = this->Move(b, 6, true, 1, 1);
    this->Move(a, 6, false, 1, 1, out2);
    // An ordinary issue of 3 from basket 2.
    const int issue = this->Move(b, 7, true, 3, 1, -1);

    TCountSredSKForm form;
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Расчет средних цен"));
    EXPECT_FALSE(form.ctPanelPeriod->isVisible());
    // The month list counts from zero, so index 4 is May. TAverageCost::Month counts from one and
    // takes 5 for the same month.
    form.ctComboBoxMonth->setCurrentIndex(4);
    form.ctUpDownYear->setValue(2024);
    form.ctRadioMaterials->setChecked(true);
    {
        // The scripted boxes live only for this block and answer the closing message with OK, so
        // the click can return without a user. The list of asked boxes is checked for being empty
        // first, because back() on an empty container is undefined.
        TScriptedMessageBoxes boxes({IDOK});
        form.ctBitBtnConvert->click();
        ASSERT_FALSE(boxes.Asked().empty());
        EXPECT_EQ(boxes.Asked().back().Text, QStringLiteral("Обработка выполнена!"));
    }
    QStringList lines;
    for (int i = 0; i < form.ctListBoxMessages->count(); ++i)
        lines << form.ctListBoxMessages->item(i)->text();
    // The line is matched whole and is made of the item's code and description. It has to appear
    // exactly twice, while the item has two cards lying on the cycle.
    EXPECT_EQ(lines.count(QStringLiteral("Закольцовка \"КР-1 Краска белая\"")), 2) << lines.join(QLatin1Char('\n')).toStdString();
    // The issue is read back with a dataset of its own, so the check sees what the run stored and
    // not values held by the form.
    TDnDataSet moves(nullptr, QStringLiteral("РЕГИСТР.МАТЕРИАЛЫ_ОБОРОТЫ"));
    moves.AddCondition(QStringLiteral("(ID_ = %1)").arg(issue), true);
    ASSERT_TRUE(moves.Open());
    // Both baskets lie on the cycle and go in number order. Basket 1 takes the receipt from basket 2
    // as it stands (1 for 1): (100 + 1) / 11 = 9.181818, its transfer of 2 costs 18.36. Basket 2:
    // (300 + 18.36) / 12 = 26.53; the issue of 3 costs 79.59.
    EXPECT_DOUBLE_EQ(uRegisterValues::NumOf(&moves, "_SUMSEB_"), 79.59);
    // The counter does not count movements: the transfer out of basket 1 and the issue both get a
    // new cost here, and it still stands at 1.
    EXPECT_EQ(form.Cost->FModifiedCount, 1);

    // A picture is taken only when the environment names a folder, and only in the Firebird pass,
    // so the second pass does not write over the same file name.
    if (const QString shot = qEnvironmentVariable("DN_SCREENSHOT_DIR"); !shot.isEmpty() && !TypeParam::value)
        form.grab().save(QDir(shot).filePath(QStringLiteral("average_cost.png")));
    // The period belongs to the host's options and not to this form, so it is put back to null by
    // hand.
    this->SetRange(QDate(), QDate());
}

// Switches the register type back and forth under a hook that refuses a single right, and watches
// the command follow.
TYPED_TEST(CountSredSK, EachRegisterTypeFollowsItsOwnWriteRight)
{
    auto& host = this->Host();
    // The hook answers yes for any key but the one of register type 1. It is installed before the
    // form is built, so the form's first state is already decided by it.
    host.WriteRightHook = [](const QString& key) { return key != TAverageCost::RightKey(1); };
    TCountSredSKForm form;
    EXPECT_TRUE(form.cmdProcessing->isEnabled());
    form.SetRegisterTypeIndex(1);
    EXPECT_FALSE(form.cmdProcessing->isEnabled());
    // Going back to type 0 shows that the command is worked out anew at each of these switches and
    // does not stay disabled after one refusal.
    form.SetRegisterTypeIndex(0);
    EXPECT_TRUE(form.cmdProcessing->isEnabled());
    // The hook is kept by the host, so it is removed here to let later questions about rights get
    // the host's ordinary answer.
    host.WriteRightHook = nullptr;
}

// A disposal posted at the cost it had (4 for 36, its entry between 10.01 and 41.01 of 36): the month's
// average (90 + 140) / 20 = 11.5 makes its row 46; reposting the month's disposals through
// "Перепроведение" brings its entry to 46, and the totals equal hledger over the posted entries.
TYPED_TEST(CountSredSK, RepostingTheDisposalsBringsTheEntriesInLineWithTheAverageCost)
{
    // Three stages depend on one another: a document is posted at its old cost, the average cost
    // run corrects the document's row, and reposting makes the entry again from that row. The
    // entry is checked after each stage, giving 36, 36 and 46.
    auto& host = this->Host();
    this->SetRange(QDate(2024, 1, 1), QDate(2024, 5, 31));
    this->SetMethod("5");
    const QString kind = QStringLiteral("ВЫБЫТИЕ_МПЗ");
    // The operation's entry takes its sum from the row's cost sum, which is why a new _SUMSEB_ in
    // the row reaches the entry once the document is reposted. The returned id is used twice, in
    // the journal record and as the filter of the batch posting.
    const int op = host.AddRowEntryOperation(kind, QStringLiteral("Списание по средней"), QStringLiteral("СЕБ.СУМ."));
    const int item = host.AddRow(QStringLiteral("СПРАВОЧНИК.МАТЕРИАЛЫ"),
                                 {{QStringLiteral("CODE_"), QStringLiteral("ГВ-1")}, {QStringLiteral("DESCR_"), QStringLiteral("Гвозди")},
                                  {QStringLiteral("ELEMENT_"), QStringLiteral("1")}});
    const int store = host.AddRow(QStringLiteral("СПРАВОЧНИК.СКЛАДЫ"), {{QStringLiteral("DESCR_"), QStringLiteral("Основной")},
                                                                      {QStringLiteral("ELEMENT_"), QStringLiteral("1")}});
    const int person = host.AddRow(QStringLiteral("СПРАВОЧНИК.МОЛ_НА_СКЛАДАХ"), {{QStringLiteral("DESCR_"), QStringLiteral("Кладовщик")},
                                                                               {QStringLiteral("OWNER_"), store},
                                                                               {QStringLiteral("ELEMENT_"), QStringLiteral("1")}});
    auto doc = tDocumentFixture::NewDocument(kind, QDate(2024, 5, 20), QStringLiteral("Р-1"), this->Entity);
    ASSERT_TRUE(doc->Loaded);
    // The operation is named in the journal record before the document is saved, because posting
    // builds the entry by it.
    tDocumentFixture::SetValue(doc->JournalRecord, "_IDHOPER_", cds::Value(op));
    // Rows belongs to the document, so the row is filled in place and saved together with it by
    // ApplyDocument.
    TDnDataSet* rows = doc->Rows;
    rows->Insert();
    // ConnectId ties the row to its document; the journal, header and rows share this number.
    rows->SetFieldValue(QStringLiteral("_CONNECT_"), cds::Value(doc->ConnectId));
    rows->SetFieldValue(QStringLiteral("_NPP_"), cds::Value(1));
    rows->SetFieldValue(QStringLiteral("_IDNOM_"), cds::Value(item));
    rows->SetFieldValue(QStringLiteral("_IDSCLAD_"), cds::Value(store));
    rows->SetFieldValue(QStringLiteral("_IDMOL_"), cds::Value(person));
    rows->SetFieldValue(QStringLiteral("_COL_"), cds::Value(4.0));
    rows->SetFieldValue(QStringLiteral("_SUMSEB_"), cds::Value(36.0));
    // The unit cost agrees with the row: 36 / 4 = 9.
    rows->SetFieldValue(QStringLiteral("_SUMEDSEB_"), cds::Value(9.0));
    rows->SetFieldValue(QStringLiteral("_IDACCBS_"), cds::Value(Account("10.01")));
    rows->SetFieldValue(QStringLiteral("_IDACCKS_"), cds::Value(Account("41.01")));
    rows->Post();
    // The row's id is read after Post and kept, because the card's movement has to name this very
    // row later.
    const int rowId = uRegisterValues::IntOf(rows, "_ID_");
    // The document's sum is brought in line with its rows before saving, so header and row agree
    // on what is stored.
    doc->RecalcDocSumFromRows(false);
    ASSERT_TRUE(doc->ApplyDocument());
    const int id = doc->ConnectId;
    {
        TScriptedMessageBoxes boxes;
        // Posting goes through a second TDocument loaded by id, so it works on the stored document
        // and not on the one still in memory.
        TDocument stored(nullptr, kind, id);
        ASSERT_TRUE(stored.Loaded && stored.Post(true));
    }
    EXPECT_EQ(EntriesOf(id), QStringList{QStringLiteral("10.01>41.01:36.00:P")});

    // The card: 10 for 90, 10 received for 140, the disposal's 4 issued at 9.
    const int card = host.AddRow(QStringLiteral("РЕГИСТР.МАТЕРИАЛЫ"), {{QStringLiteral("IDNOM_"), item},
                                                                      {QStringLiteral("IDURL_"), this->Entity},
                                                                      {QStringLiteral("IDACC_"), Account("10.01")},
                                                                      {QStringLiteral("BCOL_"), 10.0},
                                                                      {QStringLiteral("BSUMSEB_"), 90.0},
                                                                      {QStringLiteral("BSNUSEB_"), 90.0}});
    // With -1 this is an ordinary receipt and no transfer. It raises the card to 20 for 230, the
    // figures the average is taken from.
    this->Move(card, 10, false, 10, 140, -1);
    // This movement is added directly because Move does not fill IDDOC_ and IDDOCITEM_. Those two
    // lead from the register back to the document's row; without them the run could not tell which
    // row to bring to the new cost.
    host.AddRow(QStringLiteral("РЕГИСТР.МАТЕРИАЛЫ_ОБОРОТЫ"), {{QStringLiteral("CONNECT_"), card},
                                                              {QStringLiteral("DOCDATE_"), QDate(2024, 5, 20)},
                                                              {QStringLiteral("ISCREDIT_"), QStringLiteral("1")},
                                                              {QStringLiteral("CREDCOL_"), 4.0},
                                                              {QStringLiteral("SUMSEB_"), 36.0},
                                                              {QStringLiteral("IDDOC_"), id},
                                                              {QStringLiteral("IDDOCITEM_"), rowId}});
    // The run is started without a window, on the class itself, with month and year as its whole
    // setup.
    TAverageCost cost;
    cost.Month = 5;
    cost.Year = 2024;
    {
        TScriptedMessageBoxes boxes({IDOK});
        ASSERT_EQ(cost.Run(), TProcessingOutcome::Done);
    }
    TDnDataSet row(nullptr, QStringLiteral("ДОК.ТАБЛИЦА.ВЫБЫТИЕ_МПЗ"));
    row.AddCondition(QStringLiteral("(ID_ = %1)").arg(rowId), true);
    ASSERT_TRUE(row.Open());
    // 4 at the average of 11.5 gives 46, read from the document's own table.
    EXPECT_DOUBLE_EQ(uRegisterValues::NumOf(&row, "_SUMSEB_"), 46);
    // The cost run leaves the entry at 36 though its row already says 46, and this gap is what the
    // reposting has to close.
    EXPECT_EQ(EntriesOf(id), QStringList{QStringLiteral("10.01>41.01:36.00:P")});

    // The batch is limited to May and to the one operation made above, so documents of other
    // operations are left out of it.
    TBatchPosting posting;
    posting.FBeginDate = QDate(2024, 5, 1);
    posting.FEndDate = QDate(2024, 5, 31);
    posting.Action = TBatchPosting::actRepost;
    posting.OperationIds = {QString::number(op)};
    {
        // Two answers are prepared, and DiscardPending lets go of one the run had no use for.
        TScriptedMessageBoxes boxes({IDOK, IDOK});
        EXPECT_EQ(posting.Run(), TProcessingOutcome::Done);
        boxes.DiscardPending();
    }
    // The list is compared whole, so the old entry of 36 must have been replaced; had it stayed
    // beside the new one, the check would fail.
    EXPECT_EQ(EntriesOf(id), QStringList{QStringLiteral("10.01>41.01:46.00:P")});
    QTemporaryDir dir;
    // An empty text means that the program's totals and those of hledger agree. The temporary
    // folder has to live until the call returns.
    EXPECT_EQ(TotalsAgainstHledger(dir.path()), QString());
    this->SetRange(QDate(), QDate());
}

}  // namespace tCountSredSKForm

namespace tCheckSCardRegisterForm {

// Adds nothing to the base and serves as a separate suite name, so the tests of this window are
// listed apart and still get the same host and storages.
template <typename T>
class CheckSCardWindow : public tCountSredSKForm::CountSredSK<T>
{
};

using Storages = ::testing::Types<std::false_type, std::true_type>;
TYPED_TEST_SUITE(CheckSCardWindow, Storages);

// The rebuild's window over the documents configuration: the rights per register type, the
// activity check only for goods, and a run that recomputes a card with a wrong balance.
TYPED_TEST(CheckSCardWindow, RightsOptionsAndARunThatRecomputesACard)
{
    auto& host = this->Host();
    // Refuses type 1 alone, so the command has to be enabled for type 0, disabled for type 1 and
    // enabled again on the way back.
    host.WriteRightHook = [](const QString& key) { return key != TCheckSCardRegister::RightKey(1); };
    TCheckSCardRegisterForm form;
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Пересчет регистра 'Склад'"));
    EXPECT_TRUE(form.cmdProcessing->isEnabled());
    form.SetRegisterTypeIndex(1);
    EXPECT_FALSE(form.cmdProcessing->isEnabled());
    EXPECT_TRUE(form.ctCheckBoxIsInVib->isHidden());
    form.SetRegisterTypeIndex(0);
    EXPECT_TRUE(form.cmdProcessing->isEnabled());
    host.WriteRightHook = nullptr;

    // The card has no movements, so its right end is its begin: 2 for 20. It is stored with 7 for
    // 70, and the run has to replace both figures.
    const int card = host.AddRow(QStringLiteral("РЕГИСТР.МАТЕРИАЛЫ"), {{QStringLiteral("IDNOM_"), 1},
                                                                      {QStringLiteral("IDURL_"), this->Entity},
                                                                      {QStringLiteral("BCOL_"), 2.0},
                                                                      {QStringLiteral("BSUMSEB_"), 20.0},
                                                                      {QStringLiteral("ECOL_"), 7.0},
                                                                      {QStringLiteral("ESUMSEB_"), 70.0}});
    {
        TScriptedMessageBoxes boxes({IDOK});
        form.ctBitBtnConvert->click();
        ASSERT_FALSE(boxes.Asked().empty());
        EXPECT_EQ(boxes.Asked().back().Text, QStringLiteral("Обработка выполнена!"));
    }
    EXPECT_EQ(form.ctCheckListBox->count(), 3);
    // Opened only after the run, so it reads the recomputed card from storage.
    TDnDataSet cards(nullptr, QStringLiteral("РЕГИСТР.МАТЕРИАЛЫ"));
    cards.AddCondition(QStringLiteral("(ID_ = %1)").arg(card), true);
    ASSERT_TRUE(cards.Open());
    EXPECT_DOUBLE_EQ(uRegisterValues::NumOf(&cards, "_ECOL_"), 2);
    EXPECT_DOUBLE_EQ(uRegisterValues::NumOf(&cards, "_ESUMSEB_"), 20);
}

// Fixed assets: the period panel and their two options shown, the redundancy check hidden; the
// month's depreciation only on a month's first day, empty cards only as of today and not when a
// movement is dated later (the message, the option unticked, the run going on without it); a run
// on the first of May that takes a fully depreciated asset's month's depreciation away.
TYPED_TEST(CheckSCardWindow, FixedAssetsFollowTheEndDate)
{
    // The first half checks how the controls follow the register type and the end date. The second
    // half runs the rebuild twice on one asset, as of today and as of the first of May, and the
    // order matters because each date change also resets the options.
    auto& host = this->Host();
    TCheckSCardRegisterForm form;
    form.SetRegisterTypeIndex(2);
    // The window is not shown, so isVisible() would be false for any control in it. isHidden()
    // tells whether the control itself was hidden, which is what depends on the register type.
    EXPECT_FALSE(form.ctPanelPeriod->isHidden());
    EXPECT_TRUE(form.ctCheckBoxDoubleCard->isHidden());
    EXPECT_FALSE(form.ctCheckBoxAmmInZero->isHidden());
    EXPECT_FALSE(form.ctCheckBoxAccKBK->isHidden());
    EXPECT_FALSE(form.ctInitDateStringFrameBDate->ctMaskEdit->isEnabled());
    EXPECT_EQ(form.ctInitDateStringFrameEDate->Date(), QDate::currentDate());
    // The end date is still today, so deleting empty cards is allowed. Whether ctCheckBoxAmmInZero
    // is enabled is not checked at this point, because today may or may not be the first of a
    // month.
    EXPECT_TRUE(form.ctCheckIsDelBoxFreeCard->isEnabled());

    // The first of May enables one option and disables the other: it is a month's first day but
    // not today.
    form.ctInitDateStringFrameEDate->SetDate(QDate(2024, 5, 1));
    EXPECT_TRUE(form.ctCheckBoxAmmInZero->isEnabled());
    EXPECT_FALSE(form.ctCheckIsDelBoxFreeCard->isEnabled());
    form.ctCheckBoxAmmInZero->setChecked(true);
    // One day later the option has to lose its tick as well as become disabled, or a hidden choice
    // would go into the run.
    form.ctInitDateStringFrameEDate->SetDate(QDate(2024, 5, 2));
    EXPECT_FALSE(form.ctCheckBoxAmmInZero->isEnabled());
    EXPECT_FALSE(form.ctCheckBoxAmmInZero->isChecked());

    // Materials hide the period and the fixed-asset options.
    form.ctCheckBoxAccKBK->setChecked(true);
    // Leaving fixed assets clears the tick of ctCheckBoxAccKBK, so an option the user can no
    // longer see does not stay on.
    form.SetRegisterTypeIndex(0);
    EXPECT_TRUE(form.ctPanelPeriod->isHidden());
    EXPECT_TRUE(form.ctCheckBoxAmmInZero->isHidden());
    EXPECT_FALSE(form.ctCheckBoxAccKBK->isChecked());
    EXPECT_FALSE(form.ctCheckBoxDoubleCard->isHidden());
    // The end date is still 2 May, yet empty cards may be deleted again, since materials have no
    // period here.
    EXPECT_TRUE(form.ctCheckIsDelBoxFreeCard->isEnabled());

    // An empty card, and a movement dated after today: the empty card is not deleted.
    const QString os = QStringLiteral("РЕГИСТР.ОС");
    // Only the entity is given, so the card has no quantity and no sums and counts as empty.
    const int empty = host.AddRow(os, {{QStringLiteral("IDURL_"), this->Entity}});
    // Value and accumulated depreciation are both 600, so nothing is left to depreciate, yet 50 a
    // month is still set. That 50 is what the run of 1 May has to take away.
    const int asset = host.AddRow(os, {{QStringLiteral("IDURL_"), this->Entity},
                                       {QStringLiteral("ECOL_"), 1.0},
                                       {QStringLiteral("SUMBS_"), 600.0},
                                       {QStringLiteral("SUMAM_"), 600.0},
                                       {QStringLiteral("SUMAMM_"), 50.0},
                                       {QStringLiteral("AMSPOSOB_"), QStringLiteral("1")},
                                       {QStringLiteral("CONDITION_"), QStringLiteral("1")},
                                       {QStringLiteral("SROKPI_"), 12}});
    // A fixed asset's movement carries the asset's whole state after it, with the same fields as
    // the card, so the helper repeats the card's values and varies just the date and the month's
    // depreciation.
    auto record = [&](const QDate& date, double month) {
        host.AddRow(QStringLiteral("РЕГИСТР.ОС_ОБОРОТЫ"), {{QStringLiteral("CONNECT_"), asset},
                                                          {QStringLiteral("IDURL_"), this->Entity},
                                                          {QStringLiteral("DOCDATE_"), date},
                                                          {QStringLiteral("DOCTIME_"), QStringLiteral("10:00:00")},
                                                          {QStringLiteral("ECOL_"), 1.0},
                                                          {QStringLiteral("SUMBS_"), 600.0},
                                                          {QStringLiteral("SUMAM_"), 600.0},
                                                          {QStringLiteral("SUMAMM_"), month},
                                                          {QStringLiteral("AMSPOSOB_"), QStringLiteral("1")},
                                                          {QStringLiteral("CONDITION_"), QStringLiteral("1")},
                                                          {QStringLiteral("SROKPI_"), 12}});
    };
    record(QDate(2024, 4, 30), 50);
    // Dated from the current day, so it lies after an end date of today whenever the test is run.
    record(QDate::currentDate().addDays(1), 0);
    form.SetRegisterTypeIndex(2);
    // The date was left at 2 May, where deletion is disabled, so it is set to today before the
    // option is ticked.
    form.ctInitDateStringFrameEDate->SetDate(QDate::currentDate());
    form.ctCheckIsDelBoxFreeCard->setChecked(true);
    {
        // One answer is for the warning and one for the closing message. The size is asserted
        // first, so front() and back() are known to be two different boxes.
        TScriptedMessageBoxes boxes({IDOK, IDOK});
        form.ctBitBtnConvert->click();
        ASSERT_EQ(boxes.Asked().size(), 2u);
        EXPECT_EQ(boxes.Asked().front().Text,
                  QStringLiteral("Имеются документы с датами больше даты пересчета!\nУдаление карточек невозможно!"));
        EXPECT_EQ(boxes.Asked().back().Text, QStringLiteral("Обработка выполнена!"));
    }
    // The warning takes the tick away, and the run that went on must have left the empty card in
    // place.
    EXPECT_FALSE(form.ctCheckIsDelBoxFreeCard->isChecked());
    TDnDataSet cards(nullptr, os);
    cards.AddCondition(QStringLiteral("(ID_ = %1)").arg(empty), true);
    ASSERT_TRUE(cards.Open());
    EXPECT_EQ(cards.RecordCount(), 1);

    // The first of May: the asset depreciated in full loses April's month's depreciation.
    form.ctInitDateStringFrameEDate->SetDate(QDate(2024, 5, 1));
    // Ticked after the date is set, because a date that is not a month's first day would clear the
    // option.
    form.ctCheckBoxAmmInZero->setChecked(true);
    {
        // One answer is enough: the deletion of empty cards is off by now, so the later movement
        // brings no warning.
        TScriptedMessageBoxes boxes({IDOK});
        form.ctBitBtnConvert->click();
        ASSERT_FALSE(boxes.Asked().empty());
        EXPECT_EQ(boxes.Asked().back().Text, QStringLiteral("Обработка выполнена!"));
    }
    TDnDataSet card(nullptr, os);
    card.AddCondition(QStringLiteral("(ID_ = %1)").arg(asset), true);
    ASSERT_TRUE(card.Open());
    EXPECT_DOUBLE_EQ(uRegisterValues::NumOf(&card, "_SUMAMM_"), 0);
    TDnDataSet state(nullptr, QStringLiteral("РЕГИСТР.ОС_ОБОРОТЫ"));
    // The run adds a state record of its own at 00:00:01. The movements above are all at 10:00:00,
    // so this time picks out the record the run made.
    state.AddCondition(QStringLiteral("(CONNECT_ = %1)and(DOCTIME_ = '00:00:01')").arg(asset), true);
    ASSERT_TRUE(state.Open());
    ASSERT_EQ(state.RecordCount(), 1);
    EXPECT_EQ(uRegisterValues::DateOf(&state, "_DOCDATE_"), QDate(2024, 5, 1));
}

}  // namespace tCheckSCardRegisterForm
