// The budget obligation and contract breakdown form offscreen over the documents configuration
// (embedded Firebird and dBASE): the panels by kind, the year total of the schedule, the advance by
// percentage with its range, "Новое БО" by the code rule and the write right, the book element
// brought in line only after a successful write, the new row's analytics from the header.

#include "docforms/treasury/uD1101DocForm.h"

#include "tTreasuryFormsFixture.h"

#include "windows/journals/uDocChoiceFrame.h"
#include "windows/references/uRefChoiceFrame.h"

#include <QAction>
#include <QGroupBox>
#include <QLineEdit>
#include <QToolButton>

using namespace tTreasuryFormsFixture;
using namespace tDocumentFixture;
using tFormsFixture::FormText;
using tFormsFixture::Type;

namespace {

// Works the obligation and breakdown form the way a user does and compares its panels, datasets,
// messages and the book of obligations. Obligation opens a form of either kind with its date and
// number set, since the code of a new book element depends on both. Type enters text into a named
// edit and so meets the form's checks, while SetValue writes to a dataset directly. Handlers such
// as ctDBEditSumEnter are called by hand where a user would move the focus. Message boxes are
// scripted just before the step that raises them.
template <bool Dbf>
class ObligationForm : public TTreasuryFormsSuite<Dbf>
{
public:
    QPointer<TD1101DocForm> Obligation(int entity, const QDate& date, const QString& number,
                                       const QString& kind = QStringLiteral("БЮДЖЕТНОЕ_ОБЯЗАТЕЛЬСТВО"))
    {
        QPointer<TD1101DocForm> form = this->template NewForm<TD1101DocForm>(kind, entity);
        if (!form)
            return form;
        // Date and number go straight into the journal record, past the edits, so ShowValues has
        // to bring the edits in line afterwards.
        SetValue(form->Document->JournalRecord, "_DOCDATE_", cds::Value(date));
        SetValue(form->Document->JournalRecord, "_DOCNUM_", cds::Value(number));
        form->ShowValues();
        return form;
    }
};
using ObligationFormFb = ObligationForm<false>;
using ObligationFormDbf = ObligationForm<true>;

// Reads the current row, so the cursor must stay put between typing a value and checking it.
double RowValue(TDnDataSet* rows, const QString& key)
{
    return rows->GetFieldValue(key).toDouble();
}

}  // namespace

template <bool Dbf>
void PanelsByKind(ObligationForm<Dbf>& t)
{
    const int entity = t.Entity(QStringLiteral("ПБО"));
    QPointer<TD1101DocForm> bo = t.Obligation(entity, QDate(2024, 3, 1), QStringLiteral("1"));
    ASSERT_TRUE(bo);
    EXPECT_TRUE(bo->IsObligation);
    // The form is not shown here, so isVisible would be false for each panel. isVisibleTo asks
    // whether the panel would appear if the form were shown.
    EXPECT_TRUE(bo->ctGroupBoxBO->isVisibleTo(bo));
    EXPECT_TRUE(bo->ctPanelDocOsn->isVisibleTo(bo));
    EXPECT_FALSE(bo->ctPanelLK->isVisibleTo(bo));
    // A double negative: the lot number panel is expected to be hidden. isHidden looks at the
    // panel's own flag alone, so the answer does not depend on which page of the form is current.
    EXPECT_FALSE(!bo->ctPanelLotNum->isHidden());
    EXPECT_TRUE(!bo->ctGroupBoxDop->isHidden());
    // The comparison covers the order too: the kinds are listed with the numbers 0 to 4, the
    // obligation first and the three receipts last.
    EXPECT_EQ(bo->ctDocChoiceFrameDocOsn->DocKinds,
              (QStringList{QStringLiteral("БЮДЖЕТНОЕ_ОБЯЗАТЕЛЬСТВО=0"), QStringLiteral("РАСШИФРОВКА_К_ДОГОВОРУ=1"),
                           QStringLiteral("ПОСТУПЛЕНИЕ_ОС=2"), QStringLiteral("ПОСТУПЛЕНИЕ_МПЗ=3"), QStringLiteral("ПОСТУПЛЕНИЕ_ТОВАРОВ=4")}));
    EXPECT_EQ(bo->ctSpeedButtonInsBO->toolTip(), QStringLiteral("Новое БО"));
    // "Новое БО" is not on the menu.
    ASSERT_TRUE(bo->Commands->Action(QStringLiteral("cmdInsertBO")));
    // The command still exists as an action, which is why the pointer is asserted first; it is
    // only kept invisible, and the speed button offers it instead.
    EXPECT_FALSE(bo->Commands->Action(QStringLiteral("cmdInsertBO"))->isVisible());
    tFormsFixture::CloseForms();

    QPointer<TD1101DocForm> breakdown = t.Obligation(entity, QDate(2024, 3, 1), QStringLiteral("2"), QStringLiteral("РАСШИФРОВКА_К_ДОГОВОРУ"));
    ASSERT_TRUE(breakdown);
    EXPECT_FALSE(breakdown->IsObligation);
    EXPECT_FALSE(breakdown->ctGroupBoxBO->isVisibleTo(breakdown));
    EXPECT_FALSE(breakdown->ctPanelDocOsn->isVisibleTo(breakdown));
    EXPECT_FALSE(breakdown->ctPanelKAGLS->isVisibleTo(breakdown));
    EXPECT_TRUE(breakdown->ctPanelLK->isVisibleTo(breakdown));
    EXPECT_TRUE(!breakdown->ctPanelLotNum->isHidden());
    EXPECT_TRUE(!breakdown->ctPanelSumDop->isHidden());
    EXPECT_FALSE(!breakdown->ctPanelDescr->isHidden());
    EXPECT_FALSE(!breakdown->ctGroupBoxDop->isHidden());
    // A breakdown shows no basis panel, and its choice frame has no kinds to offer either.
    EXPECT_TRUE(breakdown->ctDocChoiceFrameDocOsn->DocKinds.isEmpty());
}
TEST_F(ObligationFormFb, TheObligationAndTheBreakdownShowThePanelsOfTheirKind) { PanelsByKind(*this); }
TEST_F(ObligationFormDbf, TheObligationAndTheBreakdownShowThePanelsOfTheirKind) { PanelsByKind(*this); }

template <bool Dbf>
void YearTotal(ObligationForm<Dbf>& t)
{
    const int entity = t.Entity(QStringLiteral("ГОД"));
    QPointer<TD1101DocForm> form = t.Obligation(entity, QDate(2024, 3, 1), QStringLiteral("1"));
    ASSERT_TRUE(form);
    TDnDataSet* rows = form->Document->Rows;
    // The header's contract total is typed only while the table is empty.
    form->ctTabSheetHeaderEnter();
    EXPECT_TRUE(form->ctDBEditSumAll->isEnabled());
    AddRow(*form->Document, 1, 0, 0, 0);
    form->ShowValues();
    form->ctTabSheetHeaderEnter();
    // The row just added has a sum of 0, so it is the presence of a row, not an amount, that locks
    // the contract total. The page's enter handler has to run again for the edit to change state.
    EXPECT_FALSE(form->ctDBEditSumAll->isEnabled());

    // The months add up to 100.005 + 0.004 + 50 = 150.009, which the year total holds as 150.01.
    Type(form, "ctDBEditSum01", QStringLiteral("100.005"));
    Type(form, "ctDBEditSum02", QStringLiteral("0.004"));
    Type(form, "ctDBEditSum12", QStringLiteral("50"));
    // Typing the months leaves the year total; entering it computes it, and the contract total once.
    EXPECT_DOUBLE_EQ(RowValue(rows, QStringLiteral("_SUM_")), 0);
    form->ctDBEditSumEnter();
    EXPECT_DOUBLE_EQ(RowValue(rows, QStringLiteral("_SUM_")), 150.01);
    EXPECT_DOUBLE_EQ(RowValue(rows, QStringLiteral("_SUMALL_")), 150.01);
    Type(form, "ctDBEditSum03", QStringLiteral("10"));
    form->ctDBEditSumEnter();
    // The year total is computed anew at each entry and grows by the 10 of March. The contract
    // total was filled by the first entry, is no longer empty and keeps 150.01.
    EXPECT_DOUBLE_EQ(RowValue(rows, QStringLiteral("_SUM_")), 160.01);
    EXPECT_DOUBLE_EQ(RowValue(rows, QStringLiteral("_SUMALL_")), 150.01);
    // A sum that does not read as an amount, or that its column (15 characters, 2 decimals) cannot
    // hold, is refused and the old one kept.
    const QString above = QStringLiteral("Число вне допустимого диапазона: \"%1\" (не более 999999999999.00)!");
    // One refused entry: the edit, the field behind it, the text typed and the message expected.
    // The limits follow from the 15 characters: 12 digits, the point and 2 decimals. A minus sign
    // takes one character, which leaves 11 digits below zero, hence -99999999999.00. The text is
    // quoted in the message as typed, blanks included.
    const struct
    {
        const char* Edit;
        const char* Key;
        const char* Typed;
        QString Message;   // empty: the edit's own refusal
    } cases[] = {{"ctDBEditSum03", "_SUM3_", "сто", {}},
                 {"ctDBEditSum03", "_SUM3_", "99999999999999", {}},
                 {"ctDBEditSum03", "_SUM3_", "5000000000000", above.arg(QStringLiteral("5000000000000"))},
                 {"ctDBEditSum03", "_SUM3_", "999999999999.5", above.arg(QStringLiteral("999999999999.5"))},
                 {"ctDBEditSum03", "_SUM3_", "-100000000000",
                  QStringLiteral("Число вне допустимого диапазона: \"-100000000000\" (не менее -99999999999.00)!")},
                 {"ctDBEditSum", "_SUM_", "1000000000000", above.arg(QStringLiteral("1000000000000"))},
                 {"ctDBEditEltSumAll", "_SUMALL_", "2 000 000 000 000", above.arg(QStringLiteral("2 000 000 000 000"))}};
    for (const auto& c : cases) {
        const QString key = QString::fromLatin1(c.Key);
        // Read anew for each case, because the cases use three different fields, and the value
        // held before the entry is what must remain after it.
        const double before = RowValue(rows, key);
        TScriptedMessageBoxes boxes({IDOK});
        Type(form, c.Edit, QString::fromUtf8(c.Typed));
        // Exactly one box: the entry is refused once and not a second time by another check. The
        // size is asserted because the first element is read next.
        ASSERT_EQ(boxes.Asked().size(), 1u) << c.Typed;
        EXPECT_EQ(boxes.Asked()[0].Caption, QStringLiteral("Контроль документа")) << c.Typed;
        // The wording and the text left in the edit are compared only for the range refusals.
        // Where the edit itself refuses, the caption and the kept field value are enough.
        if (!c.Message.isEmpty()) {
            EXPECT_EQ(boxes.Asked()[0].Text, c.Message);
            EXPECT_EQ(form->findChild<QLineEdit*>(QString::fromLatin1(c.Edit))->text(), QString::number(before, 'f', 2)) << c.Typed;
        }
        EXPECT_DOUBLE_EQ(RowValue(rows, key), before) << c.Typed;
        // Clears the mark of an unsaved entry before ShowValues puts the stored value back, so the
        // refused text does not carry over into the next case.
        form->findChild<QLineEdit*>(QString::fromLatin1(c.Edit))->setModified(false);
        form->ShowValues();
    }
    // The largest amount the column allows is taken.
    Type(form, "ctDBEditSum03", QStringLiteral("999999999999"));
    // Twelve digits fill the column exactly. A double holds this whole number without rounding, so
    // the comparison is exact.
    EXPECT_DOUBLE_EQ(RowValue(rows, QStringLiteral("_SUM3_")), 999999999999);
}
TEST_F(ObligationFormFb, EnteringTheYearTotalAddsTheMonthsAndFillsAnEmptyContractTotal) { YearTotal(*this); }
TEST_F(ObligationFormDbf, EnteringTheYearTotalAddsTheMonthsAndFillsAnEmptyContractTotal) { YearTotal(*this); }

template <bool Dbf>
void Advance(ObligationForm<Dbf>& t)
{
    const int entity = t.Entity(QStringLiteral("АВН"));
    QPointer<TD1101DocForm> form = t.Obligation(entity, QDate(2024, 3, 1), QStringLiteral("1"));
    ASSERT_TRUE(form);
    TDnDataSet* header = form->Document->Header;
    // With no document sum the percentage changes nothing.
    Type(form, "ctDBEditProcAP", QStringLiteral("30"));
    // The advance stays 0, but the 30 itself is kept: it is applied as soon as a document sum
    // arrives.
    EXPECT_DOUBLE_EQ(header->GetFieldValue(QStringLiteral("_SUMAP_")).toDouble(), 0);
    // The document sum of the obligation brings the advance with it.
    SetValue(form->Document->JournalRecord, "_DOCSUM_", cds::Value(1000.0));
    // 30 % of 1000. Writing the field was enough; no edit was typed into and no recalculation was
    // called between the two.
    EXPECT_DOUBLE_EQ(header->GetFieldValue(QStringLiteral("_SUMAP_")).toDouble(), 300);
    Type(form, "ctDBEditProcAP", QStringLiteral("12.5"));
    EXPECT_DOUBLE_EQ(header->GetFieldValue(QStringLiteral("_SUMAP_")).toDouble(), 125);
    // A percentage outside 0-100 is refused and the old one kept.
    for (const char* bad : {"150", "-5"}) {
        TScriptedMessageBoxes boxes({IDOK});
        Type(form, "ctDBEditProcAP", QString::fromUtf8(bad));
        ASSERT_EQ(boxes.Asked().size(), 1u) << bad;
        EXPECT_EQ(boxes.Asked()[0].Text, QStringLiteral("Авансовый платеж должен быть от 0 до 100 %!")) << bad;
        EXPECT_DOUBLE_EQ(header->GetFieldValue(QStringLiteral("_PROCAP_")).toDouble(), 12.5) << bad;
        // The edit's text is compared as a number, so padding or a different count of decimals
        // does not matter.
        EXPECT_EQ(form->ctDBEditProcAP->text().trimmed().toDouble(), 12.5) << bad;
        EXPECT_DOUBLE_EQ(header->GetFieldValue(QStringLiteral("_SUMAP_")).toDouble(), 125) << bad;
    }
}
TEST_F(ObligationFormFb, TheAdvanceIsThePercentageOfTheDocumentSum) { Advance(*this); }
TEST_F(ObligationFormDbf, TheAdvanceIsThePercentageOfTheDocumentSum) { Advance(*this); }

template <bool Dbf>
void NewObligation(ObligationForm<Dbf>& t)
{
    // The scenario walks through the code rule on both sides of its boundary: up to 31.12.2008 the
    // code is the document number, from 01.01.2009 it is the Treasury number. After that it tries
    // an element that exists, a missing right and a new element, all on the same form.
    const int entity = t.Entity(QStringLiteral("НБО"));
    const int kag = t.Counterparty(QStringLiteral("Поставщик НБО"), QString(), QString());
    // Dated 2008: the document number is the code.
    {
        QPointer<TD1101DocForm> form = t.Obligation(entity, QDate(2008, 12, 31), QStringLiteral("77"));
        ASSERT_TRUE(form);
        SetValue(form->Document->Header, "_IDKAG_", cds::Value(kag));
        SetValue(form->Document->JournalRecord, "_DOCDESCR_", cds::Value(QStringLiteral("Поставка бумаги")));
        // The command takes the code, date, description, owner and counterparty from the open
        // document, so these fields have to be set before it runs.
        form->cmdInsertBOExecute();
        const int id = RefIdOf(form->Document->HeaderValue(QStringLiteral("_IDBO_")));
        ASSERT_NE(id, 0);
        EXPECT_EQ(t.BookText(ObligationBook, id, "_CODE_"), QStringLiteral("77"));
        EXPECT_EQ(t.BookText(ObligationBook, id, "_DESCR_"), QStringLiteral("БО № 77 от 31.12.2008"));
        EXPECT_EQ(t.BookText(ObligationBook, id, "_COMMENT_"), QStringLiteral("Поставка бумаги"));
        EXPECT_EQ(t.BookText(ObligationBook, id, "_OWNER_"), QString::number(entity));
        EXPECT_EQ(t.BookText(ObligationBook, id, "_IDKAG_"), QString::number(kag));
        // The choice frame must show the new element as well, not just the header field.
        EXPECT_EQ(form->ctRefChoiceFrameBO->FieldValue(), id);
        tFormsFixture::CloseForms();
    }
    // Dated 2009 without the Treasury number: the message, and "БО:" stays empty.
    QPointer<TD1101DocForm> form = t.Obligation(entity, QDate(2009, 1, 1), QStringLiteral("78"));
    ASSERT_TRUE(form);
    {
        TScriptedMessageBoxes boxes({IDOK});
        form->cmdInsertBOExecute();
        // The document does have a number, 78, but from 2009 on it does not stand in for the
        // missing Treasury number.
        ASSERT_EQ(boxes.Asked().size(), 1u);
        EXPECT_EQ(boxes.Asked()[0].Text, QStringLiteral("Не заполнен учетный номер в казначействе!"));
        EXPECT_EQ(boxes.Asked()[0].Caption, QStringLiteral("Ошибка"));
    }
    EXPECT_EQ(RefIdOf(form->Document->HeaderValue(QStringLiteral("_IDBO_"))), 0);
    // An element of the code (stored with leading blanks) and date is found, none is made.
    const int stored = t.Host().AddRow(ObligationBook, {{QStringLiteral("CODE_"), QStringLiteral("  15")},
                                                        {QStringLiteral("DESCR_"), QStringLiteral("БО 15")},
                                                        {QStringLiteral("ELEMENT_"), 1},
                                                        {QStringLiteral("OWNER_"), entity},
                                                        {QStringLiteral("DATEDOC_"), QDate(2009, 1, 1)}});
    Type(form, "ctDBEditBONum", QStringLiteral("15"));
    form->cmdInsertBOExecute();
    // The header points at the row added above, so the typed 15 matched the stored code in spite
    // of its leading blanks and no second element was made.
    EXPECT_EQ(RefIdOf(form->Document->HeaderValue(QStringLiteral("_IDBO_"))), stored);
    // Another code, without the right on the book: refused, nothing made.
    t.Host().WriteRightHook = [](const QString& key) { return key != ObligationBook; };
    // No element has the code 16 yet, so the command would have to add one, and that needs the
    // write right on the book.
    Type(form, "ctDBEditBONum", QStringLiteral("16"));
    {
        TScriptedMessageBoxes boxes({IDOK});
        form->cmdInsertBOExecute();
        ASSERT_EQ(boxes.Asked().size(), 1u);
        EXPECT_EQ(boxes.Asked()[0].Text, QStringLiteral("Вы не имеете прав изменения информации!"));
    }
    // The hook applies until it is cleared, and the last case needs the right back.
    t.Host().WriteRightHook = nullptr;
    // The refusal leaves the earlier choice in place and does not empty the field.
    EXPECT_EQ(RefIdOf(form->Document->HeaderValue(QStringLiteral("_IDBO_"))), stored);
    // With the right: made under the Treasury number and the document's date.
    Type(form, "ctDBEditBONum", QStringLiteral("16"));
    form->cmdInsertBOExecute();
    const int made = RefIdOf(form->Document->HeaderValue(QStringLiteral("_IDBO_")));
    EXPECT_NE(made, stored);
    EXPECT_EQ(t.BookText(ObligationBook, made, "_CODE_"), QStringLiteral("16"));
    EXPECT_EQ(t.BookText(ObligationBook, made, "_DESCR_"), QStringLiteral("БО № 16 от 01.01.2009"));
}
TEST_F(ObligationFormFb, NewObligationFindsOrMakesTheElementByTheCodeRule) { NewObligation(*this); }
TEST_F(ObligationFormDbf, NewObligationFindsOrMakesTheElementByTheCodeRule) { NewObligation(*this); }

template <bool Dbf>
void ElementFollowsWrite(ObligationForm<Dbf>& t)
{
    const int entity = t.Entity(QStringLiteral("СИН"));
    const int kag = t.Counterparty(QStringLiteral("Поставщик СИН"), QString(), QString());
    // Two different budget codes, one per row, so that the code found in the element tells which
    // row it was taken from.
    const int kbk1 = t.Element(QStringLiteral("СПРАВОЧНИК.КБК"), QStringLiteral("90101"), QStringLiteral("КБК 1"));
    const int kbk2 = t.Element(QStringLiteral("СПРАВОЧНИК.КБК"), QStringLiteral("90102"), QStringLiteral("КБК 2"));
    const int kosgu = t.Element(QStringLiteral("СПРАВОЧНИК.КОСГУ"), QStringLiteral("226"), QStringLiteral("Прочие услуги"));
    QPointer<TD1101DocForm> form = t.Obligation(entity, QDate(2024, 4, 10), QStringLiteral("5"));
    ASSERT_TRUE(form);
    TDnDataSet* rows = form->Document->Rows;
    SetValue(form->Document->Header, "_IDKAG_", cds::Value(kag));
    Type(form, "ctDBEditBONum", QStringLiteral("0300-15"));
    // The element is made while the document has no rows, so its budget code, КОСГУ and sum can
    // only be filled in later, by the write.
    form->cmdInsertBOExecute();
    const int bo = RefIdOf(form->Document->HeaderValue(QStringLiteral("_IDBO_")));
    ASSERT_NE(bo, 0);
    // Two rows; the second is the current one when the document is written.
    for (auto [npp, kbk, sum] : {std::tuple{1, kbk1, 700.0}, std::tuple{2, kbk2, 300.0}}) {
        AddRow(*form->Document, npp, sum, 0, 0);
        SetValue(rows, "_IDANL1KS_", cds::Value(kbk));
        SetValue(rows, "_IDANL2KS_", cds::Value(kosgu));
    }
    // Brings the rows' 700 + 300 into the document sum, the 1000 that the element must show after
    // the write.
    form->RecalcDocumentTotals(false);
    ASSERT_TRUE(form->cmdWriteExecute());
    // The document's id is read after the write, since the element has to point at the stored
    // document.
    const int id = RefIdOf(form->Document->JournalValue(QStringLiteral("_ID_")));
    EXPECT_EQ(t.BookText(ObligationBook, bo, "_CODE_"), QStringLiteral("0300-15"));
    // The code comes from the first row, although the second is the current one at the time of
    // writing.
    EXPECT_EQ(t.BookText(ObligationBook, bo, "_IDKBK_"), QString::number(kbk1));
    EXPECT_EQ(t.BookText(ObligationBook, bo, "_IDKOSGU_"), QString::number(kosgu));
    EXPECT_EQ(t.BookText(ObligationBook, bo, "_IDDOCOSN_"), QString::number(id));
    EXPECT_EQ(t.BookText(ObligationBook, bo, "_IDKAG_"), QString::number(kag));
    EXPECT_EQ(t.BookText(ObligationBook, bo, "_BOSUM_").toDouble(), 1000);
    EXPECT_EQ(CashFormKit::BookValue(ObligationBook, bo, QStringLiteral("_DATEDOC_")).toDate(), QDate(2024, 4, 10));
    // Nothing changed: a second write leaves the element alone.
    EXPECT_FALSE(form->SyncBudgetObligation());
    // A write refused (the date does not read) leaves the element as it was.
    SetValue(form->Document->JournalRecord, "_DOCSUM_", cds::Value(1.0));
    {
        // More answers are scripted than the refusal may need, as the count of messages is not the
        // point here; the rest are discarded at the end of the block.
        TScriptedMessageBoxes boxes({IDOK, IDOK, IDOK, IDOK, IDOK});
        Type(form, "ctDBEditDocDate", QStringLiteral("99.99.2024"));
        EXPECT_FALSE(form->cmdWriteExecute());
        // The unreadable date is taken out of the edit while the scripted boxes are still in
        // place, so a message raised by this step would find an answer.
        form->ctDBEditDocDate->setModified(false);
        form->ShowValues();
        boxes.DiscardPending();
    }
    // The record already held a sum of 1 when the write failed. The book still showing 1000 proves
    // that the element is not touched ahead of a successful write.
    EXPECT_EQ(t.BookText(ObligationBook, bo, "_BOSUM_").toDouble(), 1000);
}
TEST_F(ObligationFormFb, TheBookElementFollowsTheDocumentOnlyAfterASuccessfulWrite) { ElementFollowsWrite(*this); }
TEST_F(ObligationFormDbf, TheBookElementFollowsTheDocumentOnlyAfterASuccessfulWrite) { ElementFollowsWrite(*this); }
