// The cash order form offscreen over the documents configuration on embedded Firebird and on a
// dBASE folder: the direction of the four kinds and what follows from it, the payer's or
// recipient's text, the standard basis texts, the rows filled from the settlements register, the
// sums imported from a basis document, and the rules that need no database.

#include "docforms/cash/uD0801DocForm.h"

#include "tCashFormsFixture.h"

#include "core/data/uDataLayerCommon.h"
#include "core/util/uMessageBox.h"
#include "windows/journals/uDocChoiceFrame.h"
#include "windows/references/uAdvanceInvoiceEvent.h"
#include "windows/references/uAnalitFrame.h"
#include "engine/settlements/uRegisterKAG.h"
#include "windows/settlements/uRegisterKAGForm.h"

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QTabWidget>

using namespace tCashFormsFixture;
using namespace tDocumentFixture;
using tFormsFixture::FormText;

namespace {

// Turns a menu into one flat list of captions, with "|" standing for a separator, so a single list
// comparison checks the captions, their order and where the groups break.
QStringList MenuTexts(const QList<QAction*>& actions)
{
    QStringList texts;
    for (QAction* a : actions)
        texts << (a->isSeparator() ? QStringLiteral("|") : a->text());
    return texts;
}

// The text as stored, blanks the storage pads on the right removed (a leading blank stays).
QString Stored(const cds::Value& v)
{
    QString s = DataLayer::ValueText(v);
    // Cuts blanks one by one from the right end only. A full trim would also remove the leading
    // blank that an appended basis text starts with, and a carriage return or line feed at the end
    // must stay visible to the comparison.
    while (s.endsWith(QLatin1Char(' ')))
        s.chop(1);
    return s;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Rules without a database

TEST(CashOrderRules, TheKindPrefixDecidesTheDirection)
{
    // The last three rows are the near misses. A kind that lacks the final letter of the prefix,
    // an empty kind and the prefix in lower case all count as receipts, so the comparison takes
    // the whole prefix and respects case, while a suffix such as _ФОНД after it changes nothing.
    const struct
    {
        const char* Kind;
        bool Issue;
    } cases[] = {
        {"ПРИХОДНЫЙ_КАССОВЫЙ_ОРДЕР", false},     {"ПРИХОДНЫЙ_КАССОВЫЙ_ОРДЕР_ФОНД", false},
        {"РАСХОДНЫЙ_КАССОВЫЙ_ОРДЕР", true},      {"РАСХОДНЫЙ_КАССОВЫЙ_ОРДЕР_ФОНД", true},
        {"РАСХОДНЫЙ_КАССОВЫЙ_ОРДЕ", false},      {"", false},
        {"расходный_кассовый_ордер", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TD0801DocForm::IsIssueKind(QString::fromUtf8(c.Kind)), c.Issue) << c.Kind;
    // Each entry is a document kind and its index joined by "=". The lists are compared whole, so
    // order and numbering count as much as the kinds: a receipt is based on disposals and sales,
    // an issue on incoming supplies.
    EXPECT_EQ(TD0801DocForm::BasisKinds(false),
              (QStringList{"ВЫБЫТИЕ_МПЗ=0", "ВЫБЫТИЕ_ТОВАРОВ=1", "РЕАЛИЗАЦИЯ_ОС=2"}));
    EXPECT_EQ(TD0801DocForm::BasisKinds(true),
              (QStringList{"ПОСТУПЛЕНИЕ_МПЗ=0", "ПОСТУПЛЕНИЕ_ТОВАРОВ=1", "ПОСТУПЛЕНИЕ_ОС=2"}));
}

TEST(CashOrderRules, AStandardBasisTextTakesItsLineBreaksAndTheCounterpartysNote)
{
    // "$" becomes a carriage return and line feed, and [ПРИМКАГ] is replaced by the note. With an
    // empty note the marker vanishes but the break after it stays, giving "Аванс\r\n". A note
    // without a marker in the text is not added: "$$" with note "x" gives two breaks and no "x".
    const struct
    {
        const char* Descr;
        const char* Note;
        const char* Text;
    } cases[] = {
        {"Оплата по счету", "", "Оплата по счету"},
        {"Оплата$по счету", "", "Оплата\r\nпо счету"},
        {"Аванс$[ПРИМКАГ]", "", "Аванс\r\n"},
        {"Аванс [ПРИМКАГ]$итого", "дог. 7", "Аванс дог. 7\r\nитого"},
        {"$$", "x", "\r\n\r\n"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TD0801DocForm::StandardBasisText(QString::fromUtf8(c.Descr), QString::fromUtf8(c.Note)),
                  QString::fromUtf8(c.Text))
            << c.Descr;
}

TEST(CashOrderRules, BasisSumsFillOnlyWhatIsZeroAndFollowTheVatMarksAndRates)
{
    using S = TD0801DocForm::TBasisSums;
    // Each triple is sum, quantity and VAT. When the VAT marks differ, VAT is added or taken out:
    // 1000 + 180 = 1180 one way, 1180 - 180 = 1000 the other. A rate of 0 means no conversion on
    // that side. With basis rate 2 and order rate 3, 100 * 2 / 3 gives 66.67 and VAT 10 * 2 / 3
    // gives 6.67, both rounded to two places. The quantity is never converted.
    const struct
    {
        const char* Name;
        S Own;
        bool OwnIncluded;
        double OwnRate;
        S Basis;
        bool BasisIncluded;
        double BasisRate;
        S Result;
    } cases[] = {
        {"both included", {0, 0, 0}, true, 0, {1180, 3, 180}, true, 0, {1180, 3, 180}},
        {"both not included", {0, 0, 0}, false, 0, {1000, 3, 180}, false, 0, {1000, 3, 180}},
        {"basis not included, order included", {0, 0, 0}, true, 0, {1000, 1, 180}, false, 0, {1180, 1, 180}},
        {"basis included, order not included", {0, 0, 0}, false, 0, {1180, 1, 180}, true, 0, {1000, 1, 180}},
        {"basis rate 2, order without rate: multiplied, not divided", {0, 0, 0}, true, 0, {100.5, 0, 10}, true, 2,
         {201, 0, 20}},
        {"both rates", {0, 0, 0}, true, 3, {100, 0, 10}, true, 2, {66.67, 0, 6.67}},
        {"a sum already set changes only the empty quantity and VAT", {500, 0, 0}, true, 0, {1180, 4, 180}, true, 0,
         {500, 4, 180}},
        {"nothing empty: nothing changes", {500, 2, 50}, true, 0, {1180, 4, 180}, true, 0, {500, 2, 50}},
    };
    for (const auto& c : cases) {
        // The order's own values go in first and win wherever they are not zero, field by field.
        // An own sum of 500 with zero quantity and VAT therefore comes out as 500, 4, 180, a mix
        // of both documents.
        const S r = TD0801DocForm::BasisSums(c.Own, c.OwnIncluded, c.OwnRate, c.Basis, c.BasisIncluded, c.BasisRate);
        EXPECT_DOUBLE_EQ(r.Sum, c.Result.Sum) << c.Name;
        EXPECT_DOUBLE_EQ(r.Count, c.Result.Count) << c.Name;
        EXPECT_DOUBLE_EQ(r.Vat, c.Result.Vat) << c.Name;
    }
}

// ---------------------------------------------------------------------------------------------
// The form over a database

template <bool Dbf>
class CashOrderForm : public TCashFormsSuite<Dbf>
{
};
using CashOrderFormFb = CashOrderForm<false>;
using CashOrderFormDbf = CashOrderForm<true>;

// Guards the link between the form's column names and the data dictionary. A table that cannot be
// opened ends the test at once, since its columns could not be looked up, while missing columns
// are reported one after another in the same run.
TEST_F(CashOrderFormFb, EveryFieldTheFormUsesIsInTheDictionary)
{
    for (const auto& [table, columns] : TD0801DocForm::FieldKeys()) {
        TDnDataSet set(nullptr, table, -1, false, false);
        ASSERT_TRUE(set.IsReady) << table.toStdString();
        for (const QString& column : columns)
            EXPECT_TRUE(set.Columns.FindByName(column)) << table.toStdString() << "." << column.toStdString();
    }
}

TEST_F(CashOrderFormFb, TheFourKindsOpenWithTheirDirection)
{
    // Entity keeps its ids by name and storage, so the tests here that ask for this name on the
    // same storage share one legal entity instead of adding a new one each time.
    const int entity = Entity(QStringLiteral("КАС"));
    const struct
    {
        const char* Kind;
        bool Issue;
    } kinds[] = {{"ПРИХОДНЫЙ_КАССОВЫЙ_ОРДЕР", false},
                 {"ПРИХОДНЫЙ_КАССОВЫЙ_ОРДЕР_ФОНД", false},
                 {"РАСХОДНЫЙ_КАССОВЫЙ_ОРДЕР", true},
                 {"РАСХОДНЫЙ_КАССОВЫЙ_ОРДЕР_ФОНД", true}};
    // One expected menu stands outside the loop because the four kinds must show the same commands
    // in the same order. A command added for one direction only would fail the comparison for the
    // other kinds.
    const QStringList menu = {"Записать", "Провести", "Закрыть", "|", "Новая строка", "Изменить", "Копировать строку", "Удалить",
                              "|", "Обновить", "Перенумеровать", "Настроить колонки", "Пересчитать сумму", "|", "Расчеты",
                              "СФ (аванс)", "|", "Печать документа", "Описание", "|", "Проводки документа",
                              "Бухгалтерская справка"};
    for (const auto& k : kinds) {
        const QString kind = QString::fromUtf8(k.Kind);
        QPointer<TD0801DocForm> form = NewForm<TD0801DocForm>(kind, entity);
        ASSERT_TRUE(form) << k.Kind;
        EXPECT_EQ(form->Issue, k.Issue) << k.Kind;
        EXPECT_EQ(form->ctLabelOtKogo->text(), k.Issue ? QStringLiteral("Выдать:") : QStringLiteral("Принято от:")) << k.Kind;
        // Asks whether the panel would show if the form were shown, so the answer does not depend
        // on the form being on screen. A plain visibility check would be false for every child of
        // a hidden form.
        EXPECT_EQ(form->ctPanelPassport->isVisibleTo(form), k.Issue) << k.Kind;
        // The two sides mirror each other: an issue has "0" on the BS frames and "1" on the KS
        // frames, a receipt the reverse. The header frames and the row frames (Elt) must agree, or
        // an account picked in a row would follow a different side from the one in the header.
        EXPECT_EQ(form->ctAnalitFrameBS->KOSGUSide, k.Issue ? QStringLiteral("0") : QStringLiteral("1")) << k.Kind;
        EXPECT_EQ(form->ctAnalitFrameEltBS->KOSGUSide, k.Issue ? QStringLiteral("0") : QStringLiteral("1")) << k.Kind;
        EXPECT_EQ(form->ctAnalitFrameKS->KOSGUSide, k.Issue ? QStringLiteral("1") : QStringLiteral("0")) << k.Kind;
        EXPECT_EQ(form->ctAnalitFrameEltKS->KOSGUSide, k.Issue ? QStringLiteral("1") : QStringLiteral("0")) << k.Kind;
        EXPECT_EQ(form->ctDocChoiceFrameDocOsn->DocKinds, TD0801DocForm::BasisKinds(k.Issue)) << k.Kind;
        EXPECT_FALSE(form->ctPanelKOSGU->isVisibleTo(form)) << "outside budget mode";
        EXPECT_EQ(MenuTexts(form->Commands->Actions->actions()), menu) << k.Kind;
        EXPECT_FALSE(form->Commands->Action(QStringLiteral("cmdRegisterKAGSverka"))) << "the act is its button's only";
        for (const char* b : {"ctBitBtnRegisterKAG", "ctBitBtnRegisterKAGSverka", "ctBitBtnAvSF"})
            EXPECT_TRUE(form->findChild<QPushButton*>(QString::fromLatin1(b))) << b;
        // The departments are the header's columns.
        EXPECT_EQ(form->ctRefChoiceFramePodr->DataField(), QStringLiteral("IDPODR_"));
        EXPECT_EQ(form->ctRefChoiceFramePodrCorr->DataField(), QStringLiteral("IDPODRCOR_"));
        // Closes this kind's form before the next one is made, so the forms do not pile up over
        // the loop. The QPointer turns null by itself once the form is deleted.
        tFormsFixture::CloseForms();
    }
}

TEST_F(CashOrderFormFb, TheRegisterCommandsNeedTheHeaderPageAndACounterparty)
{
    const int entity = Entity(QStringLiteral("КАС"));
    const int party = Counterparty(QStringLiteral("ООО Ромашка"), QString(), QString());
    QPointer<TD0801DocForm> form = NewForm<TD0801DocForm>(QStringLiteral("ПРИХОДНЫЙ_КАССОВЫЙ_ОРДЕР"), entity);
    ASSERT_TRUE(form);
    QAction* registers = form->Commands->Action(QStringLiteral("cmdRegisterKAG"));
    QAction* advance = form->Commands->Action(QStringLiteral("cmdCheckAvSF"));
    // The enabled states are brought up to date in the idle handler. The test calls it by hand
    // after every change, because it reads the states straight away and does not wait for the
    // event loop to become idle.
    form->ApplicationEvents1Idle();
    EXPECT_FALSE(registers->isEnabled()) << "no counterparty";
    EXPECT_FALSE(form->ctBitBtnRegisterKAGSverka->isEnabled());
    SetValue(form->Document->JournalRecord, "_IDKAG_", cds::Value(party));
    form->ApplicationEvents1Idle();
    EXPECT_TRUE(registers->isEnabled());
    EXPECT_TRUE(form->ctBitBtnRegisterKAG->isEnabled());
    EXPECT_TRUE(form->ctBitBtnRegisterKAGSverka->isEnabled());
    // The counterparty stays set during this loop, so the change of page alone is what switches
    // the register commands off. The advance invoice command is checked alongside to show that the
    // other pages do not disable everything.
    for (QWidget* page : {form->ctTabSheetGrid, form->ctTabSheetGridElement}) {
        form->ctPageControl->setCurrentWidget(page);
        form->ApplicationEvents1Idle();
        EXPECT_FALSE(registers->isEnabled()) << page->objectName().toStdString();
        EXPECT_FALSE(form->ctBitBtnRegisterKAGSverka->isEnabled()) << page->objectName().toStdString();
        EXPECT_TRUE(advance->isEnabled()) << "always";
    }
}

// The scenario is a function template because TEST_F needs a concrete suite; the two tests below
// run the same body on Firebird and on dBASE. It covers both ways the text gets filled: leaving
// the counterparty frame, which overwrites, and entering the panel of texts, which fills an empty
// name.
template <bool Dbf>
void PayerAndRecipientTexts(CashOrderForm<Dbf>& t)
{
    const int entity = t.Entity(QStringLiteral("КАС"));
    // The second and third texts are the payer's and the recipient's. This counterparty has both,
    // and they differ from its name, so a mix-up of direction shows. The next one has neither, and
    // then its plain name must be used for both directions.
    const int own = t.Counterparty(QStringLiteral("ООО Ромашка"), QStringLiteral("Ромашка (плательщик)"),
                                   QStringLiteral("Ромашка (получатель)"));
    const int plain = t.Counterparty(QStringLiteral("ИП Васильев"), QString(), QString());
    const struct
    {
        const char* Kind;
        int Party;
        const char* Text;
    } cases[] = {
        {"ПРИХОДНЫЙ_КАССОВЫЙ_ОРДЕР", own, "Ромашка (плательщик)"},
        {"РАСХОДНЫЙ_КАССОВЫЙ_ОРДЕР", own, "Ромашка (получатель)"},
        {"РАСХОДНЫЙ_КАССОВЫЙ_ОРДЕР_ФОНД", own, "Ромашка (получатель)"},
        {"ПРИХОДНЫЙ_КАССОВЫЙ_ОРДЕР", plain, "ИП Васильев"},
        {"РАСХОДНЫЙ_КАССОВЫЙ_ОРДЕР", plain, "ИП Васильев"},
    };
    for (const auto& c : cases) {
        QPointer<TD0801DocForm> form = t.template NewForm<TD0801DocForm>(QString::fromUtf8(c.Kind), entity);
        ASSERT_TRUE(form) << c.Kind;
        TDnDataSet* header = form->Document->Header;
        // Typed by hand first: leaving the counterparty frame replaces it.
        SetValue(header, "_OTKOGO_", cds::Value(QStringLiteral("набрано вручную")));
        SetValue(header, "_PASSPORT_", cds::Value(QStringLiteral("паспорт вручную")));
        // Writing the field does not move the focus, so the frame's exit handler is called
        // directly afterwards. The order matters: the handler works from the counterparty already
        // in the journal record.
        SetValue(form->Document->JournalRecord, "_IDKAG_", cds::Value(c.Party));
        form->ctRefChoiceFrameKAGExit();
        EXPECT_EQ(FormText(header->GetFieldValue(QStringLiteral("_OTKOGO_"))), QString::fromUtf8(c.Text)) << c.Kind;
        // The counterparty has no person: an issue's identity document becomes empty, a receipt's
        // stays as typed.
        EXPECT_EQ(FormText(header->GetFieldValue(QStringLiteral("_PASSPORT_"))),
                  form->Issue ? QString() : QStringLiteral("паспорт вручную"))
            << c.Kind;
        // The edit control is read as well as the field, so the new text must have reached the
        // screen through the data binding and not only the data set.
        EXPECT_EQ(form->ctDBEditOtKogo->text(), QString::fromUtf8(c.Text));
        // Entering the texts with the name emptied fills it again.
        SetValue(header, "_OTKOGO_", cds::Value(QString()));
        form->ctPanelParamEnter();
        EXPECT_EQ(FormText(header->GetFieldValue(QStringLiteral("_OTKOGO_"))), QString::fromUtf8(c.Text)) << c.Kind;
        tFormsFixture::CloseForms();
    }
}
TEST_F(CashOrderFormFb, TheCounterpartyGivesThePayerOrRecipientText) { PayerAndRecipientTexts(*this); }
TEST_F(CashOrderFormDbf, TheCounterpartyGivesThePayerOrRecipientText) { PayerAndRecipientTexts(*this); }

template <bool Dbf>
void StandardBasisAppended(CashOrderForm<Dbf>& t)
{
    const int entity = t.Entity(QStringLiteral("КАС"));
    const int party = t.Counterparty(QStringLiteral("ООО Лютик"), QString(), QString());
    // The note that replaces [ПРИМКАГ] is not in the counterparty's own row but in a row of the
    // additional catalogue, tied to it through OWNER_. Without this row the second choice below
    // would have nothing to put in place of the marker.
    t.Host().AddRow(QStringLiteral("СПРАВОЧНИК.КОНТРАГЕНТЫ_ДОП"),
                    {{QStringLiteral("OWNER_"), party}, {QStringLiteral("PRIMPP_"), QStringLiteral("дог. 15")}});
    QPointer<TD0801DocForm> form = t.template NewForm<TD0801DocForm>(QStringLiteral("ПРИХОДНЫЙ_КАССОВЫЙ_ОРДЕР"), entity);
    ASSERT_TRUE(form);
    QList<int> positions;
    auto saved = TD0801DocForm::ChooseBasisHook();
    // The hook is shared by all forms, and the one set below refers to local variables. The
    // destructor puts the saved hook back on every way out, including an early return from a
    // failed ASSERT; otherwise a later call would reach variables that no longer exist.
    struct TRestore
    {
        std::function<QPair<int, QString>(const QString&, int)> Hook;
        ~TRestore() { TD0801DocForm::ChooseBasisHook() = Hook; }
    } restore{saved};
    QString window;
    // Stands in for the choice window. The current id is recorded before the size is tested, so
    // the first call sees a size of 1 and answers 7, and the next call answers 9.
    TD0801DocForm::ChooseBasisHook() = [&](const QString& name, int current) {
        window = name;
        positions << current;
        return positions.size() == 1 ? QPair<int, QString>(7, QStringLiteral("Возврат$подотчета"))
                                     : QPair<int, QString>(9, QStringLiteral("Оплата [ПРИМКАГ]"));
    };
    TDnDataSet* header = form->Document->Header;
    // Without a counterparty the marker gives nothing; the empty text gets a leading blank.
    form->ctSpeedButtonOsnovanClick();
    EXPECT_TRUE(window.startsWith(QStringLiteral("REFCHOICE")));
    EXPECT_EQ(Stored(header->GetFieldValue(QStringLiteral("_OSNOVAN_"))), QStringLiteral(" Возврат\r\nподотчета"));
    EXPECT_EQ(RefIdOf(header->GetFieldValue(QStringLiteral("_IDOSNOVAN_"))), 7);
    SetValue(form->Document->JournalRecord, "_IDKAG_", cds::Value(party));
    form->ctSpeedButtonOsnovanClick();
    // The hook is passed the id stored in _IDOSNOVAN_: 0 while no basis has been chosen, then 7
    // from the first choice. The second text is added after the first with one blank between them,
    // and the id is replaced by the newer one.
    EXPECT_EQ(positions, (QList<int>{0, 7})) << "the choice stands on the last basis chosen";
    EXPECT_EQ(Stored(header->GetFieldValue(QStringLiteral("_OSNOVAN_"))),
              QStringLiteral(" Возврат\r\nподотчета Оплата дог. 15"));
    EXPECT_EQ(RefIdOf(header->GetFieldValue(QStringLiteral("_IDOSNOVAN_"))), 9);
    EXPECT_EQ(form->ctDBEditOsnovan->cursorPosition(), form->ctDBEditOsnovan->text().size());
    // Nothing chosen changes nothing.
    TD0801DocForm::ChooseBasisHook() = [](const QString&, int) { return QPair<int, QString>(0, QString()); };
    // The hook now answers with id 0, which counts as a cancelled choice, so the id 9 from the
    // last real choice must survive.
    form->ctSpeedButtonOsnovanClick();
    EXPECT_EQ(RefIdOf(header->GetFieldValue(QStringLiteral("_IDOSNOVAN_"))), 9);
}
TEST_F(CashOrderFormFb, StandardBasisTextsAreAppended) { StandardBasisAppended(*this); }
TEST_F(CashOrderFormDbf, StandardBasisTextsAreAppended) { StandardBasisAppended(*this); }

// Goes through the fill in the order of its conditions: nothing to pay, wrong page, then a proper
// import that is written. The row of 77 typed first serves as a marker: while it is there, no
// replacement has happened.
template <bool Dbf>
void SettlementsFill(CashOrderForm<Dbf>& t)
{
    const int entity = t.Entity(QStringLiteral("КАС"));
    QPointer<TD0801DocForm> form = t.template NewForm<TD0801DocForm>(QStringLiteral("РАСХОДНЫЙ_КАССОВЫЙ_ОРДЕР"), entity);
    ASSERT_TRUE(form);
    TDnDataSet* rows = form->Document->Rows;
    TDnDataSet* journal = form->Document->JournalRecord;
    ASSERT_TRUE(rows);
    // An old row, typed by hand.
    AddRow(*form->Document, 1, 77, 0, 0);
    ASSERT_EQ(rows->RecordCount(), 1);
    // Sets just what the scenario varies: the account, the amount to pay and the first analytic.
    // The amount to pay decides whether a record turns into a row at all.
    auto record = [](int account, double pay, int anl1) {
        TKagRow r;
        r.IdAcc = account;
        r.SumPay = MoneyOf(pay);
        r.Anl[0] = anl1;
        return r;
    };
    // No record with an amount to pay: the rows and sums stay.
    TScriptedMessageBoxes none;
    // Both amounts are zero, so the existing row must not be cleared first and then found to have
    // no replacement. The decision has to come before any deletion.
    form->WMFillFromRegister({record(11, 0, 3), record(12, 0, 4)});
    EXPECT_EQ(rows->RecordCount(), 1);
    EXPECT_DOUBLE_EQ(rows->GetFieldValue(QStringLiteral("_SUM_")).toDouble(), 77.0);
    // Another page than the header: refused with the message, rows unchanged.
    form->ctPageControl->setCurrentWidget(form->ctTabSheetGrid);
    {
        TScriptedMessageBoxes boxes({IDOK});
        form->WMFillFromRegister({record(11, 500, 3)});
        ASSERT_EQ(boxes.Asked().size(), 1u);
        EXPECT_EQ(boxes.Asked()[0].Text, QStringLiteral("Для импорта необходимо, чтобы вкладка документа = 'Заголовок'!"));
        EXPECT_EQ(boxes.Asked()[0].Caption, QStringLiteral("Контроль документа"));
    }
    EXPECT_EQ(rows->RecordCount(), 1);
    // The same record with 500 to pay was refused just before on the grid page. Going back to the
    // header page is the only thing that lifts the refusal.
    form->ctPageControl->setCurrentWidget(form->ctTabSheetHeader);
    // Two records to pay and one without: two rows replace the old one, numbered from 1.
    form->WMFillFromRegister({record(11, 500, 3), record(12, 0, 4), record(13, 250.5, 5)});
    ASSERT_EQ(rows->RecordCount(), 2);
    QList<double> sums;
    QList<int> numbers;
    for (rows->First(); !rows->ctClientDataSet1->Eof(); rows->Next()) {
        sums << rows->GetFieldValue(QStringLiteral("_SUM_")).toDouble();
        numbers << RefIdOf(rows->GetFieldValue(QStringLiteral("_NPP_")));
        // _CONNECT_ ties a row to the _ID_ of its journal record. The query on the stored rows
        // further down finds them by this value, so a row without it would be lost to its
        // document.
        EXPECT_EQ(RefIdOf(rows->GetFieldValue(QStringLiteral("_CONNECT_"))), RefIdOf(journal->GetFieldValue(QStringLiteral("_ID_"))));
    }
    // Sorted because the order in which the cursor visits the rows is not part of the rule.
    // Expected are 250.5 and 500 with the numbers 1 and 2, and their total 750.5 must appear as
    // the document's sum.
    std::sort(sums.begin(), sums.end());
    std::sort(numbers.begin(), numbers.end());
    EXPECT_EQ(sums, (QList<double>{250.5, 500}));
    EXPECT_EQ(numbers, (QList<int>{1, 2}));
    // The totals follow the rows.
    EXPECT_DOUBLE_EQ(journal->GetFieldValue(QStringLiteral("_DOCSUM_")).toDouble(), 750.5);
    EXPECT_TRUE(form->Modified);
    // Written: the rows reach the database with the document.
    form->ApplicationEvents1Idle();
    ASSERT_TRUE(form->cmdWriteExecute());
    // A separate data set reads the table again, filtered to this document, so the count comes
    // from what was written and not from the rows the form holds. Two also means that the replaced
    // row of 77 did not get stored.
    TDnDataSet stored(nullptr, rows->TableKey);
    ASSERT_TRUE(stored.AddFieldCondition(QStringLiteral("_CONNECT_"), journal->GetFieldValue(QStringLiteral("_ID_")),
                                         QStringLiteral("="), QStringLiteral("and"), true));
    EXPECT_EQ(stored.RecordCount(), 2);
}
TEST_F(CashOrderFormFb, TheSettlementsRecordsBecomeTheRows) { SettlementsFill(*this); }
TEST_F(CashOrderFormDbf, TheSettlementsRecordsBecomeTheRows) { SettlementsFill(*this); }

template <bool Dbf>
void BasisImport(CashOrderForm<Dbf>& t)
{
    const int entity = t.Entity(QStringLiteral("КАС"));
    const int buyer = t.Counterparty(QStringLiteral("ООО Покупатель"), QString(), QString());
    const int other = t.Counterparty(QStringLiteral("ООО Другой"), QString(), QString());
    // The basis: goods sold to the buyer, in a currency at rate 2, VAT included.
    auto basis = NewDocument(QStringLiteral("ВЫБЫТИЕ_ТОВАРОВ"), QDate(2024, 3, 1), QStringLiteral("Н-1"), entity);
    ASSERT_TRUE(basis->Loaded);
    TDnDataSet* bj = basis->JournalRecord;
    SetValue(bj, "_IDKAG_", cds::Value(buyer));
    SetValue(bj, "_DOCSUM_", cds::Value(1180.0));
    SetValue(bj, "_DOCNDS_", cds::Value(180.0));
    SetValue(bj, "_DOCCOL_", cds::Value(3.0));
    SetValue(bj, "_ISVTCNDS_", cds::Value(QStringLiteral("1")));
    SetValue(bj, "_CURS_", cds::Value(2.0));
    // Whether this kind's header has a counterparty column is left to the dictionary. Where it
    // exists, it is filled to agree with the journal record.
    if (basis->Header->Columns.FindByName(QStringLiteral("IDKAG_")))
        SetValue(basis->Header, "_IDKAG_", cds::Value(buyer));
    // The order loads its basis by id, so the basis must be written before its id is handed over.
    ASSERT_TRUE(basis->ApplyDocument());
    const int basisId = RefIdOf(bj->GetFieldValue(QStringLiteral("_ID_")));

    QPointer<TD0801DocForm> form = t.template NewForm<TD0801DocForm>(QStringLiteral("ПРИХОДНЫЙ_КАССОВЫЙ_ОРДЕР"), entity);
    ASSERT_TRUE(form);
    TDnDataSet* journal = form->Document->JournalRecord;
    // Another counterparty: refused, the link cleared, nothing taken.
    SetValue(journal, "_IDKAG_", cds::Value(other));
    // Setting the link alone imports nothing; DocOsnChosen, called below, does the work that
    // follows a choice. After a refusal it sets the link back to 0, so the order does not stay
    // tied to a document it took nothing from.
    SetValue(journal, "_IDDOCOSN_", cds::Value(basisId));
    {
        TScriptedMessageBoxes boxes({IDOK});
        form->DocOsnChosen();
        ASSERT_EQ(boxes.Asked().size(), 1u);
        EXPECT_EQ(boxes.Asked()[0].Text, QStringLiteral("     Импорт из документа невозможен!    \r"
                                                         "Несовпадение реквизита 'контрагент!'"));
        EXPECT_EQ(boxes.Asked()[0].Caption, QStringLiteral("Режим ввода на основании"));
    }
    EXPECT_EQ(RefIdOf(journal->GetFieldValue(QStringLiteral("_IDDOCOSN_"))), 0);
    EXPECT_DOUBLE_EQ(journal->GetFieldValue(QStringLiteral("_DOCSUM_")).toDouble(), 0);
    // The buyer: the sums taken, VAT taken out (the order does not include it), converted by rate 2.
    if (journal->ctClientDataSet1->State() != cds::DataSetState::Browse)
        journal->Post();
    SetValue(journal, "_IDKAG_", cds::Value(buyer));
    SetValue(journal, "_ISVTCNDS_", cds::Value(QStringLiteral("0")));
    SetValue(journal, "_IDDOCOSN_", cds::Value(basisId));
    {
        TScriptedMessageBoxes boxes;
        form->DocOsnChosen();
        EXPECT_TRUE(boxes.Asked().empty());
    }
    // The basis holds 1180 with 180 VAT included, at rate 2, and the order is marked as not
    // including VAT: (1180 - 180) * 2 = 2000. The VAT becomes 180 * 2 = 360, and the quantity 3 is
    // taken without the rate.
    EXPECT_DOUBLE_EQ(journal->GetFieldValue(QStringLiteral("_DOCSUM_")).toDouble(), 2000.0);
    EXPECT_DOUBLE_EQ(journal->GetFieldValue(QStringLiteral("_DOCNDS_")).toDouble(), 360.0);
    EXPECT_DOUBLE_EQ(journal->GetFieldValue(QStringLiteral("_DOCCOL_")).toDouble(), 3.0);
    EXPECT_EQ(RefIdOf(journal->GetFieldValue(QStringLiteral("_IDDOCOSN_"))), basisId);
    EXPECT_TRUE(form->ctDocChoiceFrameDocOsn->ctDBEdit->text().contains(QStringLiteral("Н-1")));
    // A second import keeps what is set.
    SetValue(journal, "_DOCSUM_", cds::Value(10.0));
    // Nothing is empty now: the sum is 10, the VAT 360 and the quantity 3. The basis therefore has
    // nothing to fill, and a sum corrected by hand outlives a repeated import.
    form->DocOsnChosen();
    EXPECT_DOUBLE_EQ(journal->GetFieldValue(QStringLiteral("_DOCSUM_")).toDouble(), 10.0);
    // A basis that cannot be opened fills nothing (the document engine says why).
    SetValue(journal, "_DOCSUM_", cds::Value(0.0));
    // An id under which the test has stored no document. The sum was set to 0 just before, so it
    // is open to filling and an import that went ahead by mistake would show.
    SetValue(journal, "_IDDOCOSN_", cds::Value(987654));
    {
        TScriptedMessageBoxes boxes({IDOK});
        form->DocOsnChosen();
        EXPECT_EQ(boxes.Asked().size(), 1u);
    }
    EXPECT_DOUBLE_EQ(journal->GetFieldValue(QStringLiteral("_DOCSUM_")).toDouble(), 0.0);
}
TEST_F(CashOrderFormFb, ABasisDocumentGivesItsSums) { BasisImport(*this); }
TEST_F(CashOrderFormDbf, ABasisDocumentGivesItsSums) { BasisImport(*this); }

// With DN_SCREENSHOT_DIR set, the picture of an issue order of the fund filled from two settlements.
TEST_F(CashOrderFormFb, PictureOfAFundIssueOrderWithRows)
{
    const int entity = Entity(QStringLiteral("КАС"));
    const int party = Counterparty(QStringLiteral("ООО Снабженец"), QString(), QStringLiteral("ООО \"Снабженец\""));
    QPointer<TD0801DocForm> form = NewForm<TD0801DocForm>(QStringLiteral("РАСХОДНЫЙ_КАССОВЫЙ_ОРДЕР_ФОНД"), entity);
    ASSERT_TRUE(form);
    SetValue(form->Document->JournalRecord, "_DOCDATE_", cds::Value(QDate(2024, 2, 29)));
    SetValue(form->Document->JournalRecord, "_IDKAG_", cds::Value(party));
    form->ctRefChoiceFrameKAGExit();
    TKagRow a, b;
    // Both records carry the same account, yet they must give two rows: records are not merged by
    // account. The document's sum is 1250 + 340.75 = 1590.75.
    a.IdAcc = b.IdAcc = 11;
    a.SumPay = MoneyOf(1250.0);
    b.SumPay = MoneyOf(340.75);
    form->WMFillFromRegister({a, b});
    ASSERT_EQ(form->Document->Rows->RecordCount(), 2);
    EXPECT_EQ(form->ctDBEditOtKogo->text(), QStringLiteral("ООО \"Снабженец\""));
    EXPECT_DOUBLE_EQ(form->Document->JournalValue(QStringLiteral("_DOCSUM_")).toDouble(), 1590.75);
    const QByteArray dir = qgetenv("DN_SCREENSHOT_DIR");
    // The checks above run in every case; only the pictures below depend on the variable.
    if (dir.isEmpty())
        return;
    form->resize(1000, 560);
    form->ctPageControl->setCurrentWidget(form->ctTabSheetHeader);
    // Lets the pending layout and paint events of the resize and the page change run before the
    // form is grabbed.
    QApplication::processEvents();
    form->grab().save(QString::fromUtf8(dir) + QStringLiteral("/cashforms-fund-issue-header.png"));
    form->ctPageControl->setCurrentWidget(form->ctTabSheetGrid);
    QApplication::processEvents();
    const QPixmap rows = form->grab();
    rows.save(QString::fromUtf8(dir) + QStringLiteral("/cashforms-fund-issue-rows.png"));
    // The settlements window opened from the order, beside it.
    TRegisterKAGForm::Register();
    form->ctPageControl->setCurrentWidget(form->ctTabSheetHeader);
    form->cmdRegisterKAGExecute();
    QApplication::processEvents();
    QWidget* settlements = form->RegisterKAG.Window();
    ASSERT_TRUE(settlements);
    settlements->resize(1000, 560);
    QApplication::processEvents();
    const QPixmap right = settlements->grab();
    // Wide enough for both pictures side by side and as high as the taller one. A new pixmap has
    // undefined contents, so it is filled with white first, or the strip under the shorter picture
    // would show garbage.
    QPixmap both(rows.width() + right.width(), qMax(rows.height(), right.height()));
    both.fill(Qt::white);
    {
        // The painter lives in its own block so that it has finished with the pixmap before the
        // pixmap is saved.
        QPainter p(&both);
        p.drawPixmap(0, 0, rows);
        p.drawPixmap(rows.width(), 0, right);
    }
    both.save(QString::fromUtf8(dir) + QStringLiteral("/cashforms-fund-issue-and-settlements.png"));
    delete settlements;
}

// "Расчеты" opens the settlements register for the order's counterparty with the order's parameters;
// a second press brings the open window forward instead of opening another.
TEST_F(CashOrderFormFb, SettlementsOpenOnceWithTheOrdersParameters)
{
    // The window class of the register has to be registered before the command is run, since the
    // command opens its window through that registration.
    TRegisterKAGForm::Register();
    const int entity = Entity(QStringLiteral("КАС"));
    const int party = Counterparty(QStringLiteral("ООО Партнер"), QString(), QString());
    QPointer<TD0801DocForm> form = NewForm<TD0801DocForm>(QStringLiteral("РАСХОДНЫЙ_КАССОВЫЙ_ОРДЕР"), entity);
    ASSERT_TRUE(form);
    TDnDataSet* journal = form->Document->JournalRecord;
    SetValue(journal, "_DOCDATE_", cds::Value(QDate(2024, 3, 4)));
    SetValue(journal, "_IDKAG_", cds::Value(party));
    SetValue(journal, "_DOCSUM_", cds::Value(1000.0));
    SetValue(journal, "_DOCNDS_", cds::Value(180.0));
    SetValue(journal, "_ISVTCNDS_", cds::Value(QStringLiteral("0")));
    auto windows = [] {
        int n = 0;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (qobject_cast<TRegisterKAGForm*>(w))
                ++n;
        return n;
    };
    // Compared with a count taken beforehand, so register windows that are already open do not
    // disturb the result.
    const int before = windows();
    form->cmdRegisterKAGExecute();
    QApplication::processEvents();
    TRegisterKAG* reg = form->RegisterKAG.Get();
    ASSERT_TRUE(reg) << "the form keeps the register while its window lives";
    EXPECT_EQ(windows(), before + 1);
    EXPECT_EQ(reg->WindowName, form->objectName() + QStringLiteral("_REGISTER_KAG"));
    EXPECT_EQ(reg->FltrType, QStringLiteral("2")) << "an issue pays";
    EXPECT_EQ(reg->SaveFormName, QStringLiteral("REGISTER_KAG_SELECTION_RASHOD"));
    EXPECT_TRUE(reg->ChooseMode);
    EXPECT_EQ(reg->IdKag, party);
    EXPECT_EQ(reg->IdUrl, entity);
    EXPECT_EQ(reg->EDate, QDate(2024, 3, 4));
    // The order's sum of 1000 is marked as not including VAT, so the register gets 1000 + 180 =
    // 1180 as the amount to settle.
    EXPECT_DOUBLE_EQ(reg->DocSum, 1180.0) << "VAT not included in the sum is added";
    EXPECT_NE(RefIdOf(journal->GetFieldValue(QStringLiteral("_ID_"))), 0);
    form->cmdRegisterKAGExecute();
    QApplication::processEvents();
    EXPECT_EQ(windows(), before + 1) << "the open window comes forward";
    // The same register object, not just the same number of windows: closing the first window and
    // opening a new one would pass the count but fail here.
    EXPECT_EQ(form->RegisterKAG.Get(), reg);
    delete form->RegisterKAG.Window();
}

// The register's answer (1128) from a window closed before it arrived, or from a window that is no
// register, changes nothing.
TEST_F(CashOrderFormFb, AnAnswerFromAClosedRegisterWindowChangesNothing)
{
    const int entity = Entity(QStringLiteral("КАС"));
    QPointer<TD0801DocForm> form = NewForm<TD0801DocForm>(QStringLiteral("ПРИХОДНЫЙ_КАССОВЫЙ_ОРДЕР"), entity);
    ASSERT_TRUE(form);
    AddRow(*form->Document, 1, 77, 0, 0);
    auto* closed = new QWidget;
    // The message is only queued here and carries the address of the window that sent it. The
    // window is deleted before delivery, so the form must recognise that the sender is gone
    // without touching it. The second message comes from a living widget of the wrong type.
    ASSERT_TRUE(PostSettlementMessage(form.data(), kMsgSettlementsToDocument, closed));
    delete closed;
    QWidget other;
    ASSERT_TRUE(PostSettlementMessage(form.data(), kMsgSettlementsToDocument, &other));
    // Delivers both queued messages now. Delivery before the deletion above would not produce the
    // case of a closed window, and without any delivery the checks below would prove nothing.
    QCoreApplication::sendPostedEvents();
    TDnDataSet* rows = form->Document->Rows;
    ASSERT_EQ(rows->RecordCount(), 1);
    EXPECT_DOUBLE_EQ(rows->GetFieldValue(QStringLiteral("_SUM_")).toDouble(), 77.0);
}

// An advance invoice left in an analytics frame's slot tells the form, which runs its invoice step:
// the issued invoices' book and the received ones' each, any other book nothing.
TEST(CashOrderRules, OnlyTheTwoAdvanceInvoiceBooksTellTheForm)
{
    // Names are matched exactly: the issued book's name in lower case gives no event, just as the
    // counterparties' book and an empty name do.
    const struct
    {
        const char* Book;
        QEvent::Type Type;
    } cases[] = {
        {"СПРАВОЧНИК.АВАНСОВЫЕ_СЧЕТА_ФАКТУРЫ", TAdvanceInvoiceChosenEvent::IssuedType},
        {"СПРАВОЧНИК.АВАНСОВЫЕ_СФ_ПОЛУЧЕННЫЕ", TAdvanceInvoiceChosenEvent::ReceivedType},
        {"СПРАВОЧНИК.КОНТРАГЕНТЫ", QEvent::None},
        {"справочник.авансовые_счета_фактуры", QEvent::None},
        {"", QEvent::None},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TAdvanceInvoiceChosenEvent::TypeForBook(QString::fromUtf8(c.Book)), c.Type) << c.Book;
    // Fixes the two event numbers as offsets from QEvent::User, so a change to either constant is
    // noticed here.
    EXPECT_EQ(int(TAdvanceInvoiceChosenEvent::IssuedType) - int(QEvent::User), 1131);
    EXPECT_EQ(int(TAdvanceInvoiceChosenEvent::ReceivedType) - int(QEvent::User), 1134);
}

TEST_F(CashOrderFormFb, AnAdvanceInvoiceChosenInAFrameRunsTheFormsInvoiceStep)
{
    const int entity = Entity(QStringLiteral("КАС"));
    for (QEvent::Type type : {TAdvanceInvoiceChosenEvent::IssuedType, TAdvanceInvoiceChosenEvent::ReceivedType}) {
        QPointer<TD0801DocForm> form = NewForm<TD0801DocForm>(QStringLiteral("ПРИХОДНЫЙ_КАССОВЫЙ_ОРДЕР"), entity);
        ASSERT_TRUE(form);
        // The credit account keeps no advance invoices: the step says so.
        TScriptedMessageBoxes boxes({IDOK});
        // Qt takes ownership of a posted event and deletes it after delivery, so it must be
        // created on the heap and not deleted here. The call returns at once; the form reacts when
        // the events are processed on the next line.
        QCoreApplication::postEvent(form, new TAdvanceInvoiceChosenEvent(type));
        QCoreApplication::processEvents();
        ASSERT_EQ(boxes.Asked().size(), 1u) << int(type);
        EXPECT_EQ(boxes.Asked()[0].Text, QStringLiteral("Нет данных для формирования авансовой СФ!"));
        delete form.data();
    }
    // A frame whose slot holds no advance invoice tells nothing.
    QPointer<TD0801DocForm> form = NewForm<TD0801DocForm>(QStringLiteral("ПРИХОДНЫЙ_КАССОВЫЙ_ОРДЕР"), entity);
    ASSERT_TRUE(form);
    TScriptedMessageBoxes none;
    // Levels 0 to 6 are all tried before the events are processed, so one check afterwards covers
    // them together.
    for (int level = 0; level <= 6; ++level)
        TellAdvanceInvoiceChosen(form->ctAnalitFrameKS, level);
    // Any event the calls had posted would be delivered here. Without this step the list of
    // questions would be empty whether or not something was sent.
    QCoreApplication::processEvents();
    EXPECT_TRUE(none.Asked().empty());
}
