// The settlement documents end to end, on embedded Firebird and on a dBASE folder, in the commercial
// and in the budget configuration. A line of each of the six VAT book kinds, a parents' fee accrual
// and both offsets of advances are typed into their forms and written, read back, posted from the
// journal of documents (the entries are the ones written out below by hand, in the budget
// configuration with their budget codes and КОСГУ; a line marked "Не формировать проводки" gives
// none), printed —
// the fee and the offsets through their printed forms, a VAT book line, which has no print
// command, through its accounting certificate — with the printed cells read back, and unposted
// from the journal again with no entry left.

#include "docforms/settlements/uD1601DocForm.h"
#include "docforms/settlements/uD2001DocForm.h"
#include "docforms/settlements/uD2401DocForm.h"
#include "docforms/settlements/uSettleFormsRegistration.h"

#include "tDocumentFixture.h"
#include "tFormsFixture.h"
#include "tFormsPosting.h"
#include "tScreenshots.h"

#include "core/data/uDnDataSet.h"
#include "core/references/uAccount.h"
#include "core/references/uRefValues.h"
#include "core/util/uMessageBox.h"
#include "engine/documents/uDocument.h"
#include "reports/workbook/uTableEditorForm.h"

#include <QAction>
#include <QCheckBox>
#include <QLineEdit>
#include <QTabWidget>

#include <memory>

using namespace tDocumentFixture;
using namespace tFormsFixture;
using namespace tFormsPosting;

namespace {

template <bool Dbf>
class SettleEndToEnd : public TEndToEndSuite<Dbf>
{
protected:
    void SetUp() override
    {
        TEndToEndSuite<Dbf>::SetUp();
        RegisterSettleForms();
    }

public:
    // A business operation of the kind with one entry per row by the formula.
    int Operation(const QString& kind, const char* formula)
    {
        return this->Host().AddRowEntryOperation(kind, QStringLiteral("Расчеты: ") + kind, QString::fromUtf8(formula));
    }
    int Counterparty(const QString& name)
    {
        return this->Host().AddRow(QStringLiteral("СПРАВОЧНИК.КОНТРАГЕНТЫ"), {{QStringLiteral("DESCR_"), name}});
    }
    // A side of a row: the account and its analytics by level; in the budget chart КБК, the КОСГУ
    // its group gives the side, then the rest.
    TPostingSide Side(bool budget, const char* code, bool debit, int kbk, QList<int> rest)
    {
        return budget ? BudgetSide(this->Host(), code, debit, kbk, rest) : TPostingSide{QString::fromLatin1(code), rest};
    }
    // The budget code of incomes or of expenses.
    int Code(bool income)
    {
        return this->Host().BudgetCode(income ? tDocumentsHost::TDocumentsHost::IncomeCode() : tDocumentsHost::TDocumentsHost::ExpenseCode());
    }
};

using SettleEndToEndFb = SettleEndToEnd<false>;
using SettleEndToEndDbf = SettleEndToEnd<true>;

// A VAT book line of each kind: two lines of 18 % typed into the form; the second marked
// "Не формировать проводки". Its VAT goes from the line's debit account to its credit account.
struct TVatKind
{
    const char* Kind;
    const char* Debit;
    const char* Credit;
    // In the budget chart.
    const char* BudgetDebit;
    const char* BudgetCredit;
    // The accounting certificate shows a budget account by its full number: the budget code's
    // first 17 digits, the source of finance, the account and the КОСГУ.
    const char* PrintedDebit;
    const char* PrintedCredit;
};

template <bool Dbf>
void VatBookEndToEnd(SettleEndToEnd<Dbf>& t, const TVatKind& c, bool budget)
{
    SCOPED_TRACE(c.Kind);
    const auto mode = BudgetModeIf(budget, t.Host());
    ASSERT_TRUE(!mode || mode->Ok);
    const QString kind = QString::fromUtf8(c.Kind);
    const int operation = t.Operation(kind, "ДОК.НДС.");
    const int party = t.Counterparty(QStringLiteral("ООО Книга ") + kind);
    // The purchase book deducts the VAT paid to the supplier (under the expense code), the sales
    // book charges the VAT of a sale (under the income code).
    const bool sales = kind.startsWith(QStringLiteral("КНИГА_ПРОДАЖ"));
    const int kbk = budget ? t.Code(sales) : 0;
    const char* debitCode = budget ? c.BudgetDebit : c.Debit;
    const char* creditCode = budget ? c.BudgetCredit : c.Credit;
    const auto debit = t.Side(budget, debitCode, true, kbk, {});
    const auto credit = t.Side(budget, creditCode, false, kbk, budget && !sales ? QList<int>{party} : QList<int>{});
    const QString number = QStringLiteral("К-") + QString::number(operation);

    QPointer<TD2001DocForm> form = NewForm<TD2001DocForm>(t, kind, number, operation);
    ASSERT_TRUE(form);
    TDnDataSet* rows = form->Document->Rows;
    const struct
    {
        const char* Free18;
        bool NoEntries;
    } lines[] = {{"1000", false}, {"250.50", true}};
    for (const auto& line : lines) {
        NewRow(form);
        form->ctPageControl->setCurrentIndex(form->RowPageIndex);
        form->ApplicationEvents1Idle();
        SetValue(rows, "_IDKAG_", cds::Value(party));
        SetSide(rows, "BS", debit);
        SetSide(rows, "KS", credit);
        Type(form, "ctDBEditSumFree18", QString::fromLatin1(line.Free18));
        // The VAT column shows the VAT of the amount; leaving it brings the line's totals in step.
        auto* vat = form->findChild<QLineEdit*>(QStringLiteral("ctDBEditSumNDS18"));
        ASSERT_TRUE(vat);
        Type(form, "ctDBEditSumNDS18", vat->text());
        if (line.NoEntries)
            (form->Purchase ? form->ctDBCheckBoxIsMakeEntPrihod : form->ctDBCheckBoxIsMakeEntRashod)->click();
        // Where pictures are asked for: the first purchase book line on the page "Элемент".
        if (!budget && !Dbf && !line.NoEntries && kind == QStringLiteral("КНИГА_ПОКУПОК") && !ScreenshotFolder().isEmpty()) {
            form->resize(900, 640);
            form->ShowValues();
            EXPECT_TRUE(SaveScreenshot(form, QStringLiteral("settleforms-purchase-book-line.png")));
        }
    }
    form->ctPageControl->setCurrentIndex(form->GridPageIndex);
    const int id = WriteAndClose(form);
    ASSERT_GT(id, 0);

    // Read back: the VAT and the sums of the rate column, the flag of the second line.
    {
        TDocument stored(nullptr, kind, id, true, false);
        ASSERT_TRUE(stored.Loaded);
        EXPECT_EQ(FormText(stored.JournalValue(QStringLiteral("_DOCNUM_"))), number);
        EXPECT_EQ(stored.JournalValue(QStringLiteral("_DOCDATE_")).toDate(), QDate(2024, 5, 20));
        ASSERT_EQ(stored.Rows->RecordCount(), 2);
        QStringList got;
        for (stored.Rows->First(); !stored.Rows->ctClientDataSet1->Eof(); stored.Rows->Next()) {
            auto v = [&](const char* k) { return stored.Rows->GetFieldValue(QString::fromLatin1(k)); };
            got << QStringLiteral("%1:%2:%3:%4:%5")
                       .arg(v("_SUMFREE18_").toDouble(), 0, 'f', 2)
                       .arg(v("_SUMNDS18_").toDouble(), 0, 'f', 2)
                       .arg(v("_NDS_").toDouble(), 0, 'f', 2)
                       .arg(v("_SUM_").toDouble(), 0, 'f', 2)
                       .arg(FormText(v("_ISMAKEENT_")) == QLatin1String("1") ? QStringLiteral("no entries") : QString());
        }
        got.sort();
        // The line's sum is the amounts without VAT.
    EXPECT_EQ(got, (QStringList{QStringLiteral("1000.00:180.00:180.00:1000.00:"),
                                    QStringLiteral("250.50:45.09:45.09:250.50:no entries")}));
    }

    PostAndUnpost(id, {EntryText(budget, debit, credit, QStringLiteral("180.00"), QStringLiteral("По строке"))}, [&] {
        // The accounting certificate lists the one entry and its total.
        const QStringList printed = PrintFromForm<TD2001DocForm>(t, kind, id, QStringLiteral("Бухгалтерская справка"),
                                                                 QStringLiteral("JURENT10"));
        const QString text = printed.join(QLatin1Char('\n'));
        EXPECT_EQ(printed.value(0), QStringLiteral("|Бухгалтерская справка")) << text.toStdString();
        QStringList entries;
        QString total;
        for (const QString& r : printed) {
            const QStringList cells = r.split(QLatin1Char('|'));
            if (cells.value(5) == QStringLiteral("Итого:"))
                total = cells.value(6);
            else if (cells.value(0) == QStringLiteral("1.00"))
                entries << cells.value(2) + QLatin1Char('>') + cells.value(4) + QLatin1Char(':') + cells.value(6);
        }
        const QString printedDebit = QString::fromUtf8(budget ? c.PrintedDebit : c.Debit);
        const QString printedCredit = QString::fromUtf8(budget ? c.PrintedCredit : c.Credit);
        EXPECT_EQ(entries, QStringList{QStringLiteral("%1>%2:180.00").arg(printedDebit, printedCredit)}) << text.toStdString();
        EXPECT_EQ(total, QStringLiteral("180.00")) << text.toStdString();
    }, budget);
}

const TVatKind& VatKinds(int i)
{
    static const TVatKind kinds[] = {
#define DN_PURCHASE "68.02", "19.03", "303.04.2", "210.12.2", "07501130000000000.2.30304.830 КОСГУ 830", "07501130000000000.2.21012.660 КОСГУ 660"
#define DN_SALES "90.03", "68.02", "401.10.2", "303.04.2", "07500000000000000.2.40110.130 КОСГУ 130", "07500000000000000.2.30304.730 КОСГУ 730"
        {"КНИГА_ПОКУПОК", DN_PURCHASE},  {"КНИГА_ПОКУПОК_СТОРНО", DN_PURCHASE}, {"КНИГА_ПОКУПОК_ДОП_ЛИСТ", DN_PURCHASE},
        {"КНИГА_ПРОДАЖ", DN_SALES},      {"КНИГА_ПРОДАЖ_СТОРНО", DN_SALES},     {"КНИГА_ПРОДАЖ_ДОП_ЛИСТ", DN_SALES},
#undef DN_PURCHASE
#undef DN_SALES
    };
    return kinds[i];
}

// The parents' fee: a row per child typed with the terms of the child's card; its sum from the
// settlement account, by the child as the counterparty, to the income account.
template <bool Dbf>
void FeeEndToEnd(SettleEndToEnd<Dbf>& t, bool budget)
{
    const auto mode = BudgetModeIf(budget, t.Host());
    ASSERT_TRUE(!mode || mode->Ok);
    const int operation = t.Operation(QStringLiteral("НАЧИСЛЕНИЕ_РП"), "ДОК.СУМ.");
    const int kbk = budget ? t.Code(true) : 0;
    auto child = [&](const char* name, const char* variant, double percent, double fixed, double daily) {
        const int card = t.Host().AddRow(QStringLiteral("СПРАВОЧНИК.ДЕТИ"),
                                         {{QStringLiteral("DESCR_"), QString::fromUtf8(name)},
                                          {QStringLiteral("VAROPL_"), QString::fromUtf8(variant)},
                                          {QStringLiteral("PROPL_"), percent},
                                          {QStringLiteral("FIXSTAVKA_"), fixed},
                                          {QStringLiteral("DAYSTAVKA_"), daily}});
        return t.Host().AddRow(QStringLiteral("СПРАВОЧНИК.КОНТРАГЕНТЫ"), {{QStringLiteral("DESCR_"), QString::fromUtf8(name)},
                                                                          {QStringLiteral("IDDETI_"), card},
                                                                          {QStringLiteral("TYPEKAG_"), QStringLiteral("5")}});
    };
    const struct
    {
        int Child;
        const char* Name;
        double Sum;
    } children[] = {{child("Орлова Аня", "0", 50, 0, 0), "Орлова Аня", 750},
                    {child("Лебедев Боря", "1", 0, 900, 0), "Лебедев Боря", 900},
                    {child("Соколова Вера", "2", 0, 0, 85.5), "Соколова Вера", 1710}};
    const QString number = QStringLiteral("РП-") + QString::number(operation);

    QPointer<TD2401DocForm> form = NewForm<TD2401DocForm>(t, QStringLiteral("НАЧИСЛЕНИЕ_РП"), number, operation);
    ASSERT_TRUE(form);
    TDnDataSet* header = form->Document->Header;
    TDnDataSet* rows = form->Document->Rows;
    SetValue(header, "_OSNSTAVKA_", cds::Value(header->PadValue(QStringLiteral("_OSNSTAVKA_"), QStringLiteral("1500"))));
    for (const auto& c : children) {
        NewRow(form);
        SetValue(rows, "_COLDAY_", cds::Value(20.0));
        SetValue(rows, "_IDKAG_", cds::Value(c.Child));
        form->ctRefChoiceFrameKAGExit();
        SetSide(rows, "BS", t.Side(budget, budget ? "205.31.2" : "62.01", true, kbk, {c.Child}));
        SetSide(rows, "KS", t.Side(budget, budget ? "401.10.2" : "90.01.1", false, kbk, {}));
        EXPECT_DOUBLE_EQ(rows->GetFieldValue(QStringLiteral("_SUM_")).toDouble(), c.Sum) << c.Name;
    }
    form->ctPageControl->setCurrentIndex(form->GridPageIndex);
    const int id = WriteAndClose(form);
    ASSERT_GT(id, 0);
    {
        TDocument stored(nullptr, QStringLiteral("НАЧИСЛЕНИЕ_РП"), id, true, false);
        ASSERT_TRUE(stored.Loaded);
        ASSERT_EQ(stored.Rows->RecordCount(), 3);
        QStringList got;
        for (stored.Rows->First(); !stored.Rows->ctClientDataSet1->Eof(); stored.Rows->Next())
            got << QStringLiteral("%1:%2")
                       .arg(RefIdOf(stored.Rows->GetFieldValue(QStringLiteral("_IDKAG_"))))
                       .arg(stored.Rows->GetFieldValue(QStringLiteral("_SUM_")).toDouble(), 0, 'f', 2);
        EXPECT_EQ(got, (QStringList{QStringLiteral("%1:750.00").arg(children[0].Child),
                                    QStringLiteral("%1:900.00").arg(children[1].Child),
                                    QStringLiteral("%1:1710.00").arg(children[2].Child)}));
    }

    QStringList entries;
    for (const auto& c : children)
        entries << EntryText(budget, t.Side(budget, budget ? "205.31.2" : "62.01", true, kbk, {c.Child}),
                           t.Side(budget, budget ? "401.10.2" : "90.01.1", false, kbk, {}), QString::number(c.Sum, 'f', 2),
                           QStringLiteral("По строке"));
    entries.sort();
    PostAndUnpost(id, entries, [&] {
        // The charge statement lists each child with the days and the charge.
        const QStringList printed = PrintFromForm<TD2401DocForm>(t, QStringLiteral("НАЧИСЛЕНИЕ_РП"), id,
                                                                 QStringLiteral("Печать документа"), QStringLiteral("НАЧИСЛЕНИЕ_РП"));
        const QString text = printed.join(QLatin1Char('\n'));
        EXPECT_TRUE(text.contains(QStringLiteral("за Май 2024 г."))) << text.toStdString();
        for (const auto& c : children) {
            const QString name = QString::fromUtf8(c.Name);
            QStringList row;
            for (const QString& r : printed)
                if (r.split(QLatin1Char('|')).value(1) == name)
                    row = r.split(QLatin1Char('|'));
            EXPECT_EQ(row.value(2), QStringLiteral("20.00")) << text.toStdString();
            EXPECT_EQ(row.value(3), QStringLiteral("%1").arg(c.Sum, 0, 'f', 2)) << name.toStdString() << "\n" << text.toStdString();
        }
    }, budget);
}

// An offset of advances of each kind with a row typed by hand: the advance side against the
// settlement side of one counterparty.
// In the budget configuration the advances issued are offset from 206.31.2 against the payable on
// 302.31.2, the advances received on 205.31.2 from the advance contract against the sales contract.
template <bool Dbf>
void OffsetEndToEnd(SettleEndToEnd<Dbf>& t, bool issued, bool budget)
{
    const QString kind = issued ? QStringLiteral("ЗАЧЕТ_АВАНСОВ_ВЫДАННЫХ") : QStringLiteral("ЗАЧЕТ_АВАНСОВ_ПОЛУЧЕННЫХ");
    SCOPED_TRACE(kind.toStdString());
    const auto mode = BudgetModeIf(budget, t.Host());
    ASSERT_TRUE(!mode || mode->Ok);
    const int operation = t.Operation(kind, "ДОК.СУМ.");
    const char* debitCode = budget ? (issued ? "302.31.2" : "205.31.2") : (issued ? "60.01" : "62.02");
    const char* creditCode = budget ? (issued ? "206.31.2" : "205.31.2") : (issued ? "60.02" : "62.01");
    const int party = t.Counterparty(QStringLiteral("ООО Зачет ") + kind);
    const int kbk = budget ? t.Code(!issued) : 0;
    const int advance = budget ? t.Element(QStringLiteral("СПРАВОЧНИК.ДОГОВОРЫ"), QStringLiteral("А-%1").arg(party), QStringLiteral("Аванс"),
                                           {{QStringLiteral("IDKAG_"), party}, {QStringLiteral("IDURL_"), t.Entity}})
                               : 0;
    const int settlement = budget ? t.Element(QStringLiteral("СПРАВОЧНИК.ДОГОВОРЫ"), QStringLiteral("П-%1").arg(party), QStringLiteral("Поставка"),
                                              {{QStringLiteral("IDKAG_"), party}, {QStringLiteral("IDURL_"), t.Entity}})
                                  : 0;
    // The debit side closes the settlement (issued) or the advance (received).
    const auto debit = t.Side(budget, debitCode, true, kbk, {party, budget ? (issued ? settlement : advance) : 0});
    const auto credit = t.Side(budget, creditCode, false, kbk, {party, budget ? (issued ? advance : settlement) : 0});
    const QString number = QStringLiteral("З-") + QString::number(operation);

    QPointer<TD1601DocForm> form = NewForm<TD1601DocForm>(t, kind, number, operation);
    ASSERT_TRUE(form);
    TDnDataSet* rows = form->Document->Rows;
    NewRow(form);
    SetValue(rows, "_SUM_", cds::Value(1234.56));
    SetSide(rows, "BS", debit);
    SetSide(rows, "KS", credit);
    form->RecalcDocumentTotals(false);
    const int id = WriteAndClose(form);
    ASSERT_GT(id, 0);
    {
        TDocument stored(nullptr, kind, id, true, false);
        ASSERT_TRUE(stored.Loaded);
        ASSERT_EQ(stored.Rows->RecordCount(), 1);
        EXPECT_DOUBLE_EQ(stored.Rows->GetFieldValue(QStringLiteral("_SUM_")).toDouble(), 1234.56);
        EXPECT_DOUBLE_EQ(stored.JournalValue(QStringLiteral("_DOCSUM_")).toDouble(), 1234.56);
    }
    PostAndUnpost(id, {EntryText(budget, debit, credit, QStringLiteral("1234.56"), QStringLiteral("По строке"))}, [&] {
        const QStringList printed = PrintFromForm<TD1601DocForm>(t, kind, id, QStringLiteral("Печать документа"),
                                                                 QStringLiteral("ЗАЧЕТ_АВАНСОВ"));
        const QString text = printed.join(QLatin1Char('\n'));
        EXPECT_EQ(printed.value(0), QStringLiteral("СПРАВКА № %1 о зачете авансов от 20.05.2024").arg(number)) << text.toStdString();
        EXPECT_TRUE(printed.contains(QStringLiteral("Сумма зачета|1234.56"))) << text.toStdString();
    }, budget);
}

#define SETTLE_END_TO_END_TESTS(Suite, Prefix, budget)                                                    \
    TEST_F(Suite, Prefix##PurchaseBookLine) { VatBookEndToEnd(*this, VatKinds(0), budget); }                \
    TEST_F(Suite, Prefix##PurchaseBookStornoLine) { VatBookEndToEnd(*this, VatKinds(1), budget); }          \
    TEST_F(Suite, Prefix##PurchaseBookAdditionalSheetLine) { VatBookEndToEnd(*this, VatKinds(2), budget); } \
    TEST_F(Suite, Prefix##SalesBookLine) { VatBookEndToEnd(*this, VatKinds(3), budget); }                   \
    TEST_F(Suite, Prefix##SalesBookStornoLine) { VatBookEndToEnd(*this, VatKinds(4), budget); }             \
    TEST_F(Suite, Prefix##SalesBookAdditionalSheetLine) { VatBookEndToEnd(*this, VatKinds(5), budget); }    \
    TEST_F(Suite, Prefix##ParentsFeeAccrual) { FeeEndToEnd(*this, budget); }                                \
    TEST_F(Suite, Prefix##OffsetOfAdvancesIssued) { OffsetEndToEnd(*this, true, budget); }                  \
    TEST_F(Suite, Prefix##OffsetOfAdvancesReceived) { OffsetEndToEnd(*this, false, budget); }

SETTLE_END_TO_END_TESTS(SettleEndToEndFb, , false)
SETTLE_END_TO_END_TESTS(SettleEndToEndDbf, , false)
SETTLE_END_TO_END_TESTS(SettleEndToEndFb, Budget, true)
SETTLE_END_TO_END_TESTS(SettleEndToEndDbf, Budget, true)

}  // namespace
