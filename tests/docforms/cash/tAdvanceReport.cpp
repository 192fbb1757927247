// The advance report offscreen over the documents configuration: what a row type means for the
// row, the balances of the header after every change of the rows, the VAT counted as included on
// writing, the previous report of the person and a cash order chosen as a row's basis.

#include "docforms/cash/uD0901DocForm.h"

#include "tCashFormsFixture.h"

#include "core/util/uImages.h"
#include "core/util/uMessageBox.h"
#include "windows/journals/uDocChoiceFrame.h"
#include "windows/references/uAnalitFrame.h"
#include "shell/console/uAppConsole.h"
#include "shell/mdi/uDnDBGrid.h"

#include <QButtonGroup>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QTabWidget>
#include <QTest>
#include <QTimer>

using namespace tCashFormsFixture;
using namespace tDocumentFixture;
using tFormsFixture::FormText;

// RowType is static, so the rules are checked without a form or a document. In each case the two
// sides are opposites, and spent amounts and a basis are never shown together. Type "5" differs
// from "1" only by switching VAT off.
TEST(AdvanceReportRules, TheRowTypeDecidesControlsSidesAndLabel)
{
    // The empty type gives the same as "0". "7" has the ENTRIES icon with sides "0" and "1", a
    // pair found in no other case, so the icon cannot be used to work out the sides.
    const struct
    {
        const char* Type;
        const char* Icon;
        const char* Label;
        const char* Debit;
        const char* Credit;
        bool Spent, Basis, Vat;
    } cases[] = {
        {"4", "ENTRIES", "Комментарий:", "1", "0", false, false, true},
        {"0", "ENTRIES", "Получено от кого:", "1", "0", false, true, true},
        {"", "ENTRIES", "Получено от кого:", "1", "0", false, true, true},
        {"1", "ENTRIESBYHAND", "Кому, за что:", "0", "1", true, false, true},
        {"5", "ENTRIESBYHAND", "Кому, за что:", "0", "1", true, false, false},
        {"2", "ENTRIESBYHAND", "Комментарий:", "0", "1", false, true, true},
        {"3", "ENTRIES", "Комментарий:", "1", "0", false, true, true},
        {"7", "ENTRIES", "Комментарий:", "0", "1", false, false, true},
    };
    for (const auto& c : cases) {
        const TD0901DocForm::TRowType t = TD0901DocForm::RowType(QString::fromUtf8(c.Type));
        EXPECT_EQ(t.Icon, QString::fromLatin1(c.Icon)) << c.Type;
        EXPECT_EQ(t.CommentLabel, QString::fromUtf8(c.Label)) << c.Type;
        EXPECT_EQ(t.DebitSide, QString::fromLatin1(c.Debit)) << c.Type;
        EXPECT_EQ(t.CreditSide, QString::fromLatin1(c.Credit)) << c.Type;
        EXPECT_EQ(t.ShowsSpent, c.Spent) << c.Type;
        EXPECT_EQ(t.ShowsBasis, c.Basis) << c.Type;
        EXPECT_EQ(t.VatEnabled, c.Vat) << c.Type;
    }
}

// The cases follow net = StartDebet - StartCredit + Received - Spent. A positive net is EndDebet,
// a negative one goes without its sign to EndCredit, and Owed = net - PaidBack + PaidOut. First
// case: 500 + 1000 - 1000 = 500 at the end, less 500 paid back leaves 0 owed. Money paid back or
// out changes Owed but not the two end balances.
TEST(AdvanceReportRules, BalancesAtTheEndAndWhatIsStillOwed)
{
    const struct
    {
        const char* Name;
        double StartDebet, StartCredit, Received, Spent, PaidBack, PaidOut;
        double EndDebet, EndCredit, Owed;
    } cases[] = {
        {"balance, received, spent and paid back", 500, 0, 1000, 1000, 500, 0, 500, 0, 0},
        {"an overspend at the start", 0, 200, 0, 0, 0, 0, 0, 200, -200},
        {"the overspend paid out", 0, 200, 0, 0, 0, 200, 0, 200, 0},
        {"spent more than received", 0, 0, 100, 250.55, 0, 0, 0, 150.55, -150.55},
        {"nothing", 0, 0, 0, 0, 0, 0, 0, 0, 0},
    };
    for (const auto& c : cases) {
        const auto b = TD0901DocForm::Balances(c.StartDebet, c.StartCredit, c.Received, c.Spent, c.PaidBack, c.PaidOut);
        EXPECT_DOUBLE_EQ(b.EndDebet, c.EndDebet) << c.Name;
        EXPECT_DOUBLE_EQ(b.EndCredit, c.EndCredit) << c.Name;
        EXPECT_DOUBLE_EQ(b.Owed, c.Owed) << c.Name;
    }
}

// Dbf picks the variant of the suite. The shared test bodies are function templates that take the
// fixture by reference, so one body runs for both variants through thin TEST_F lines.
template <bool Dbf>
class AdvanceReport : public TCashFormsSuite<Dbf>
{
public:
    // The type is written after AddRow through the same data set, so the new row must still be the
    // current one. Some callers then set further fields on that row in the same way. Totals are
    // checked only after a call of RecalcDocumentTotals.
    static void AddTypedRow(TD0901DocForm& form, const char* type, double sum)
    {
        TDnDataSet* rows = form.Document->Rows;
        AddRow(*form.Document, form.Document->NextRowNpp(), sum, 0, 0);
        SetValue(rows, "_TYPEOPER_", cds::Value(QString::fromLatin1(type)));
    }
};
using AdvanceReportFb = AdvanceReport<false>;
using AdvanceReportDbf = AdvanceReport<true>;

static double HeaderMoney(TDocument* doc, const char* key)
{
    return FormText(doc->Header->GetFieldValue(QString::fromLatin1(key))).toDouble();
}

// One form goes through three stages that build on each other: totals from five rows, totals after
// the opening row turns negative and a sixth row is added, then the layout and the write. Rows
// left by one stage count in the next, so changing an amount shifts later figures too.
template <bool Dbf>
void BalancesFollowTheRows(AdvanceReport<Dbf>& t)
{
    const int entity = t.Entity(QStringLiteral("АВО"));
    QPointer<TD0901DocForm> form = t.template NewForm<TD0901DocForm>(QStringLiteral("АВАНСОВЫЙ_ОТЧЕТ"), entity);
    ASSERT_TRUE(form);
    TDocument* doc = form->Document;
    EXPECT_EQ(form->FBSDebet, TD0901DocForm::kNotComputed) << "nothing computed before the first recalculation";
    AdvanceReport<Dbf>::AddTypedRow(*form, "4", 500);
    AdvanceReport<Dbf>::AddTypedRow(*form, "0", 1000);
    AdvanceReport<Dbf>::AddTypedRow(*form, "1", 700);
    AdvanceReport<Dbf>::AddTypedRow(*form, "5", 300);
    AdvanceReport<Dbf>::AddTypedRow(*form, "2", 500);
    // By type: "4" opens with 500, "0" receives 1000, "1" and "5" spend 700 + 300 = 1000, "2" pays
    // 500 back. The end is 500 + 1000 - 1000 = 500, and 500 less the 500 paid back leaves 0 in
    // _ITOGOST_.
    form->RecalcDocumentTotals(false);
    EXPECT_DOUBLE_EQ(HeaderMoney(doc, "_BSDEBET_"), 500);
    EXPECT_DOUBLE_EQ(HeaderMoney(doc, "_BSCREDIT_"), 0);
    // Only the "0" row is in _DTSUM_ and only "1" and "5" are in _CTSUM_; the opening 500 and the
    // 500 paid back stay out of both.
    EXPECT_DOUBLE_EQ(doc->Header->GetFieldValue(QStringLiteral("_DTSUM_")).toDouble(), 1000);
    EXPECT_DOUBLE_EQ(doc->Header->GetFieldValue(QStringLiteral("_CTSUM_")).toDouble(), 1000);
    EXPECT_DOUBLE_EQ(HeaderMoney(doc, "_ESDEBET_"), 500);
    EXPECT_DOUBLE_EQ(HeaderMoney(doc, "_ESCREDIT_"), 0);
    EXPECT_DOUBLE_EQ(HeaderMoney(doc, "_ITOGVN_"), 500);
    EXPECT_DOUBLE_EQ(HeaderMoney(doc, "_ITOGOST_"), 0);
    EXPECT_EQ(form->ctDBEditItog1->text(), FormText(doc->Header->GetFieldValue(QStringLiteral("_ITOGVN_"))));
    // The opening row turned into an overspend, a row paid out.
    TDnDataSet* rows = doc->Rows;
    for (rows->First(); !rows->ctClientDataSet1->Eof(); rows->Next())
        if (FormText(rows->GetFieldValue(QStringLiteral("_TYPEOPER_"))) == QStringLiteral("4")) {
            // A negative opening amount counts as a credit: -200 gives _BSDEBET_ 0 and _BSCREDIT_
            // 200. The end is then -200 + 1000 - 1000 = -200, shown as _ESCREDIT_ 200.
            SetValue(rows, "_SUM_", cds::Value(-200.0));
            break;
        }
    AdvanceReport<Dbf>::AddTypedRow(*form, "3", 200);
    form->RecalcDocumentTotals(false);
    EXPECT_DOUBLE_EQ(HeaderMoney(doc, "_BSDEBET_"), 0);
    EXPECT_DOUBLE_EQ(HeaderMoney(doc, "_BSCREDIT_"), 200);
    EXPECT_DOUBLE_EQ(HeaderMoney(doc, "_ESDEBET_"), 0);
    EXPECT_DOUBLE_EQ(HeaderMoney(doc, "_ESCREDIT_"), 200);
    EXPECT_DOUBLE_EQ(HeaderMoney(doc, "_ITOGVID_"), 200);
    EXPECT_DOUBLE_EQ(HeaderMoney(doc, "_ITOGOST_"), -500) << "-200 less 500 paid back plus 200 paid out";
    // The row page follows the current row's type.
    SetValue(rows, "_TYPEOPER_", cds::Value(QStringLiteral("5")));
    // The type was set straight on the data set, so the layout is applied by an explicit call. "5"
    // counts as spent and has no VAT, which hides the basis panel, shows ctPanelDopSum and
    // disables both VAT edits.
    form->ApplyRowTypeLayout();
    EXPECT_FALSE(form->ctDBEditEltNds->isEnabled());
    EXPECT_FALSE(form->ctDBEditEltNdsIzr->isEnabled());
    EXPECT_EQ(form->ctLabelSvDocComment->text(), QStringLiteral("Кому, за что:"));
    // isHidden reads the panel's own flag; isVisible would also be false when a page or window
    // above it is not shown.
    EXPECT_TRUE(form->ctPanelDocOsn->isHidden());
    EXPECT_FALSE(form->ctPanelDopSum->isHidden());
    EXPECT_EQ(form->ctAnalitFrameEltBS->KOSGUSide, QStringLiteral("0"));
    SetValue(rows, "_TYPEOPER_", cds::Value(QStringLiteral("2")));
    form->ApplyRowTypeLayout();
    EXPECT_FALSE(form->ctPanelDocOsn->isHidden());
    EXPECT_TRUE(form->ctPanelDopSum->isHidden());
    // Button ids are not type codes: type "2" checks button 4.
    EXPECT_TRUE(form->TypeOperButtons->button(4)->isChecked()) << "\"Внесено\"";
    // Writing stores the VAT as included.
    SetValue(doc->JournalRecord, "_ISVTCNDS_", cds::Value(QStringLiteral("0")));
    form->ApplicationEvents1Idle();
    ASSERT_TRUE(form->cmdWriteExecute());
    // A fresh data set reads the record back, so the check does not rest on what the form holds in
    // memory. The flag was set to "0" before the write, so the "1" cannot be left over from
    // earlier.
    TDnDataSet stored(nullptr, QStringLiteral("ЖУРНАЛ.ДОКУМЕНТЫ"));
    ASSERT_TRUE(stored.AddFieldCondition(QStringLiteral("_ID_"), doc->JournalValue(QStringLiteral("_ID_")), QStringLiteral("="),
                                         QStringLiteral("and"), true));
    ASSERT_EQ(stored.RecordCount(), 1);
    EXPECT_EQ(FormText(stored.GetFieldValue(QStringLiteral("_ISVTCNDS_"))), QStringLiteral("1"));
}
TEST_F(AdvanceReportFb, TheHeaderBalancesFollowTheRows) { BalancesFollowTheRows(*this); }
TEST_F(AdvanceReportDbf, TheHeaderBalancesFollowTheRows) { BalancesFollowTheRows(*this); }

template <bool Dbf>
void PreviousReportAndBasis(AdvanceReport<Dbf>& t)
{
    const int entity = t.Entity(QStringLiteral("АВБ"));
    const int person = t.Counterparty(QStringLiteral("Сидоров С.С."), QString(), QString());
    const int other = t.Counterparty(QStringLiteral("Кузнецов К.К."), QString(), QString());
    const int kind = t.Host().KindId(QStringLiteral("АВАНСОВЫЙ_ОТЧЕТ"));
    QList<int> reports;
    // The reports are stored out of date order, so the previous one must be found by date and not
    // by order of entry. reports[2] is the one of 15 January.
    for (const QDate& d : {QDate(2024, 1, 10), QDate(2024, 1, 20), QDate(2024, 1, 15)}) {
        auto doc = NewDocument(QStringLiteral("АВАНСОВЫЙ_ОТЧЕТ"), d, QStringLiteral("А-") + QString::number(d.day()), entity);
        SetValue(doc->JournalRecord, "_IDKAG_", cds::Value(person));
        ASSERT_TRUE(doc->ApplyDocument());
        reports << RefIdOf(doc->JournalRecord->GetFieldValue(QStringLiteral("_ID_")));
    }
    // This report is the one of 15 January: the previous one is of 10 January; the same day counts.
    EXPECT_EQ(TD0901DocForm::PreviousReportDate(person, kind, reports[2], QDate(2024, 1, 15)), QDate(2024, 1, 10));
    // With id 0 no report is left out, so the one of 15 January itself is found: the date limit is
    // inclusive. The 9th lies before the earliest report, which gives a null QDate.
    EXPECT_EQ(TD0901DocForm::PreviousReportDate(person, kind, 0, QDate(2024, 1, 15)), QDate(2024, 1, 15));
    EXPECT_EQ(TD0901DocForm::PreviousReportDate(person, kind, 0, QDate(2024, 1, 9)), QDate());
    EXPECT_EQ(TD0901DocForm::PreviousReportDate(other, kind, 0, QDate(2024, 12, 31)), QDate());

    // A cash order chosen as a row's basis fills the row.
    auto order = NewDocument(QStringLiteral("РАСХОДНЫЙ_КАССОВЫЙ_ОРДЕР"), QDate(2024, 1, 12), QStringLiteral("Р-5"), entity);
    ASSERT_TRUE(order->Loaded);
    SetValue(order->JournalRecord, "_IDKAG_", cds::Value(person));
    // The order's 1000 does not contain its VAT of 180, since the flag below is "0". The report
    // keeps row sums with VAT inside, so DocOsnChosen must give 1000 + 180 = 1180 and the report's
    // own flag must read "1".
    SetValue(order->JournalRecord, "_DOCSUM_", cds::Value(1000.0));
    SetValue(order->JournalRecord, "_DOCNDS_", cds::Value(180.0));
    SetValue(order->JournalRecord, "_ISVTCNDS_", cds::Value(QStringLiteral("0")));
    ASSERT_TRUE(order->ApplyDocument());
    const int orderId = RefIdOf(order->JournalRecord->GetFieldValue(QStringLiteral("_ID_")));
    QPointer<TD0901DocForm> form = t.template NewForm<TD0901DocForm>(QStringLiteral("АВАНСОВЫЙ_ОТЧЕТ"), entity);
    ASSERT_TRUE(form);
    TDnDataSet* rows = form->Document->Rows;
    SetValue(form->Document->Header, "_IDKAG_", cds::Value(person));
    AdvanceReport<Dbf>::AddTypedRow(*form, "0", 0);
    SetValue(rows, "_IDDOCOSN_", cds::Value(orderId));
    {
        // No answer is queued because a matching person must raise no question. The block ends the
        // scripted boxes before the next set is made.
        TScriptedMessageBoxes none;
        form->DocOsnChosen();
        EXPECT_TRUE(none.Asked().empty());
    }
    EXPECT_DOUBLE_EQ(rows->GetFieldValue(QStringLiteral("_SUM_")).toDouble(), 1180.0) << "VAT not included in the order";
    EXPECT_DOUBLE_EQ(rows->GetFieldValue(QStringLiteral("_NDS_")).toDouble(), 180.0);
    EXPECT_EQ(FormText(rows->GetFieldValue(QStringLiteral("_SVDOCNUM_"))), QStringLiteral("Р-5"));
    EXPECT_EQ(rows->GetFieldValue(QStringLiteral("_SVDOCDATE_")).toDate(), QDate(2024, 1, 12));
    EXPECT_FALSE(FormText(rows->GetFieldValue(QStringLiteral("_SVDOCCOMM_"))).isEmpty());
    EXPECT_EQ(FormText(form->Document->JournalValue(QStringLiteral("_ISVTCNDS_"))), QStringLiteral("1"));
    // Another person's order: refused, the basis taken off the row.
    SetValue(form->Document->Header, "_IDKAG_", cds::Value(other));
    {
        TScriptedMessageBoxes boxes({IDOK});
        form->DocOsnChosen();
        ASSERT_EQ(boxes.Asked().size(), 1u);
        EXPECT_TRUE(boxes.Asked()[0].Text.contains(QStringLiteral("Несовпадение реквизита 'контрагент!'")));
    }
    EXPECT_EQ(RefIdOf(rows->GetFieldValue(QStringLiteral("_IDDOCOSN_"))), 0);
}
TEST_F(AdvanceReportFb, ThePreviousReportAndACashOrderAsARowsBasis) { PreviousReportAndBasis(*this); }
TEST_F(AdvanceReportDbf, ThePreviousReportAndACashOrderAsARowsBasis) { PreviousReportAndBasis(*this); }

// "Остаток пред.аванса": No changes nothing; without a previous report and a balance date the report
// says what is missing and changes nothing.
TEST_F(AdvanceReportFb, ThePreviousBalanceAsksAndNeedsADate)
{
    const int entity = Entity(QStringLiteral("АВВ"));
    // A person created here has no earlier advance report, so the lookup has to come back empty.
    const int person = Counterparty(QStringLiteral("Новиков Н.Н."), QString(), QString());
    QPointer<TD0901DocForm> form = NewForm<TD0901DocForm>(QStringLiteral("АВАНСОВЫЙ_ОТЧЕТ"), entity);
    ASSERT_TRUE(form);
    SetValue(form->Document->JournalRecord, "_DOCDATE_", cds::Value(QDate(2024, 6, 3)));
    SetValue(form->Document->Header, "_IDKAG_", cds::Value(person));
    {
        TScriptedMessageBoxes boxes({IDNO});
        form->cmdOstPrAvansExecute();
        ASSERT_EQ(boxes.Asked().size(), 1u);
        EXPECT_EQ(boxes.Asked()[0].Text, QStringLiteral("Определить суммы остатков предыдущего аванса?"));
        EXPECT_EQ(boxes.Asked()[0].Caption, QStringLiteral("Контроль данных"));
    }
    {
        TScriptedMessageBoxes boxes({IDYES, IDOK});
        form->cmdOstPrAvansExecute();
        ASSERT_EQ(boxes.Asked().size(), 2u);
        EXPECT_EQ(boxes.Asked()[1].Text, QStringLiteral("Не обнаружен предыдущий авансовый отчет!\rЗадайте дату расчета остатка "
                                                         "предыдущего аванса!"));
    }
    // Checked once for both passes: neither No nor the missing date may add a row.
    EXPECT_EQ(form->Document->Rows->RecordCount(), 0);
}

// The grid's column without a field shows each row's type on the user's form colour; a row move
// re-reads the new row's sub-operation once the 50 ms timer has fired, not before.
template <bool Dbf>
void RowIconsAndRowMoves(AdvanceReport<Dbf>& t)
{
    const int entity = t.Entity(QStringLiteral("АВИ"));
    // The operation belongs to the document kind and its sub-operations to the operation, linked
    // by OWNER_. The row type sits in TYPEOPER_ of the sub-operation, where the row move later
    // takes it from.
    const int operation = t.Host().AddRow(QStringLiteral("СПРАВОЧНИК.ОПЕРАЦИИ"),
                                          {{QStringLiteral("OWNER_"), t.Host().KindId(QStringLiteral("АВАНСОВЫЙ_ОТЧЕТ"))},
                                           {QStringLiteral("DESCR_"), QStringLiteral("Авансовый отчет")},
                                           {QStringLiteral("ELEMENT_"), QStringLiteral("1")},
                                           {QStringLiteral("DEL_"), QStringLiteral("0")}});
    auto sub = [&](const char* descr, const char* type) {
        return t.Host().AddRow(QStringLiteral("СПРАВОЧНИК.ОПЕРАЦИИ_ТАБЛИЦА"),
                               {{QStringLiteral("OWNER_"), operation}, {QStringLiteral("DESCR_"), QString::fromUtf8(descr)},
                                {QStringLiteral("TYPEOPER_"), QString::fromLatin1(type)}});
    };
    const int spent = sub("Израсходовано", "1"), paidBack = sub("Внесено", "2");
    QPointer<TD0901DocForm> form = t.template NewForm<TD0901DocForm>(QStringLiteral("АВАНСОВЫЙ_ОТЧЕТ"), entity);
    ASSERT_TRUE(form);
    TDnDataSet* rows = form->Document->Rows;
    SetValue(form->Document->JournalRecord, "_IDHOPER_", cds::Value(operation));
    const struct
    {
        const char* Type;
        const char* Icon;
    } cases[] = {{"4", "ENTRIES"}, {"0", "ENTRIES"}, {"1", "ENTRIESBYHAND"}, {"5", "ENTRIESBYHAND"},
                 {"2", "ENTRIESBYHAND"}, {"3", "ENTRIES"}, {"", "ENTRIES"}};
    for (const auto& c : cases)
        AdvanceReport<Dbf>::AddTypedRow(*form, c.Type, 10);
    int row = 0;
    for (const auto& c : cases)
        EXPECT_EQ(form->RowIconAt(row++), QString::fromLatin1(c.Icon)) << "type \"" << c.Type << "\"";
    // The loop has counted row up to 7, one past the last index, and an empty name is expected
    // there instead of a failure.
    EXPECT_TRUE(form->RowIconAt(row).isEmpty()) << "below the last row";
    EXPECT_EQ(form->ByHandImageIndex, ImageIndexByName(QStringLiteral("ENTRIESBYHAND")));
    EXPECT_EQ(form->EntriesImageIndex, ImageIndexByName(QStringLiteral("ENTRIES")));
    // The cell of the spent row: the form colour, the icon 2 pixels in.
    const QColor userColor = AppConsole()->FormColor();
    AppConsole()->SetFormColor(QColor(200, 220, 240));
    QImage drawn(40, 20, QImage::Format_ARGB32), expected(40, 20, QImage::Format_ARGB32);
    // drawn starts white while expected starts in the form colour, so the images match only if
    // MarkerPainter fills the background itself.
    drawn.fill(Qt::white);
    expected.fill(QColor(200, 220, 240));
    {
        // The block ends both painters before the images are compared. Index 2 counts from 0 and
        // is the "1" row, hence ENTRIESBYHAND.
        QPainter p(&drawn);
        form->ctDBGrid->MarkerPainter(&p, QRect(0, 0, 40, 20), 2);
        QPainter e(&expected);
        e.drawPixmap(2, 0, LoadGraphicsImage(QStringLiteral("ENTRIESBYHAND"), true).scaled(16, 16, Qt::KeepAspectRatio));
    }
    AppConsole()->SetFormColor(userColor);
    EXPECT_EQ(drawn, expected);

    // Two rows whose stored type is behind their sub-operations: a move takes the next row's type
    // only when the timer fires.
    while (rows->RecordCount() > 0)
        rows->ctClientDataSet1->Delete();
    // Both rows carry type "0" while their sub-operations say "1" and "2", so a change of type
    // shows that the sub-operation was read.
    AdvanceReport<Dbf>::AddTypedRow(*form, "0", 100);
    SetValue(rows, "_IDPOPER_", cds::Value(spent));
    AdvanceReport<Dbf>::AddTypedRow(*form, "0", 50);
    SetValue(rows, "_IDPOPER_", cds::Value(paidBack));
    rows->First();
    form->ctPageControl->setCurrentIndex(form->RowPageIndex);
    form->cmdCustomNextExecute();
    EXPECT_EQ(form->ctTimer1->interval(), 50);
    ASSERT_TRUE(form->ctTimer1->isActive());
    // The row has already moved, as its sub-operation paidBack shows on the next line, but the
    // type is still the stored "0".
    EXPECT_EQ(FormText(rows->GetFieldValue(QStringLiteral("_TYPEOPER_"))), QStringLiteral("0")) << "not before the timer";
    EXPECT_EQ(RefIdOf(rows->GetFieldValue(QStringLiteral("_IDPOPER_"))), paidBack);
    // Runs the event loop until the timer has stopped, for at most 2000 ms; a plain sleep would
    // never let it fire.
    QTRY_VERIFY_WITH_TIMEOUT(!form->ctTimer1->isActive(), 2000);
    EXPECT_EQ(FormText(rows->GetFieldValue(QStringLiteral("_TYPEOPER_"))), QStringLiteral("2"));
    EXPECT_EQ(form->ctLabelSvDocComment->text(), QStringLiteral("Комментарий:"));
    EXPECT_EQ(form->ctAnalitFrameEltBS->KOSGUSide, QStringLiteral("0"));
    form->cmdCustomPriorExecute();
    QTRY_VERIFY_WITH_TIMEOUT(!form->ctTimer1->isActive(), 2000);
    // The move back works the same way: the first row takes "1" from spent.
    EXPECT_EQ(FormText(rows->GetFieldValue(QStringLiteral("_TYPEOPER_"))), QStringLiteral("1"));
    EXPECT_EQ(form->ctLabelSvDocComment->text(), QStringLiteral("Кому, за что:"));
    // Without rows a move starts nothing.
    while (rows->RecordCount() > 0)
        rows->ctClientDataSet1->Delete();
    form->cmdCustomNextExecute();
    EXPECT_FALSE(form->ctTimer1->isActive());
}
TEST_F(AdvanceReportFb, RowIconsFollowTheTypeAndAMoveTakesTheNextRowsSubOperation) { RowIconsAndRowMoves(*this); }
TEST_F(AdvanceReportDbf, RowIconsFollowTheTypeAndAMoveTakesTheNextRowsSubOperation) { RowIconsAndRowMoves(*this); }
