// The month close of an organisation keeping tax accounting and PBU 18/02, end to end through its
// window offscreen, on embedded Firebird and on a dBASE folder: a December of typed documents with
// tax rows, every step that can be chosen ticked, "Заполнить" and "Провести". The deferred and the
// profit tax are worked out by hand; once posted, the month's totals of every account in every
// kind of accounting equal `hledger balance` over the journal the totals tool exports, the kind and
// the legal entity as tags, to the kopeck.

#include "docforms/closing/uClosingFormsRegistration.h"
#include "docforms/closing/uD1701DocForm.h"

#include "engine/accounting/tJournalBalances.h"
#include "tClosingFormSuite.h"
#include "tFormsFixture.h"
#include "tMonthCloseFixture.h"

#include "core/data/uDataLayerCommon.h"
#include "core/data/uDnDataSet.h"
#include "core/references/uAccount.h"
#include "core/references/uRefValues.h"
#include "core/util/uMessageBox.h"
#include "docforms/base/uFormDocumentFactory.h"
#include "engine/accounting/export/uLedgerJournalExport.h"
#include "engine/accounting/totals/uBookkeepingTotals.h"
#include "engine/documents/uDocument.h"

#include <QApplication>
#include <QListWidget>
#include <QPointer>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace tMonthCloseTaxEndToEnd {

using namespace tMonthCloseFixture;
using tDocumentFixture::TDocumentsSuite;
using tJournalBalances::TBalances;

// By kind of accounting as the journal tags it ("БУ", "НУ", "ПР", "ВР"): account -> kopecks.
using TByKind = std::map<QString, TBalances>;

QString Kopecks(const TByKind& byKind)
{
    QStringList lines;
    for (const auto& [kind, balances] : byKind)
        lines << QStringLiteral("[%1]\n").arg(kind) + tJournalBalances::Text(balances);
    return lines.join(QLatin1Char('\n'));
}

// The month's net turnover and closing balance of every account by kind, as the working totals of
// a close of the month read them (debit positive).
void SystemTotals(TBookkeepingTotals& totals, TByKind& turnover, TByKind& closing)
{
    cds::ClientDataSet* rows = totals.MainDataSet->ctClientDataSet1;
    TRegisterFields f;
    ASSERT_TRUE(f.Bind(rows));
    auto money = [](cds::Field* field) { return qRound64(field->AsValue().toDouble() * 100); };
    auto field = [](cds::Field* field) { return DataLayer::ValueText(field->AsValue()).trimmed(); };
    for (rows->First(); !rows->Eof(); rows->Next()) {
        if (field(f.Type) != QStringLiteral("С"))
            continue;
        const QString code = AccountCodeById(RefIdOf(f.IdAcc->AsValue())).trimmed();
        QString kind = field(f.VidUch);
        if (kind.isEmpty())
            kind = QStringLiteral("БУ");
        turnover[kind][code] += money(f.ROborotDt) - money(f.ROborotCt);
        closing[kind][code] += money(f.RSaldoEDt) - money(f.RSaldoECt);
    }
    for (TByKind* m : {&turnover, &closing}) {
        for (auto& [kind, balances] : *m)
            balances = tJournalBalances::WithoutZeros(balances);
        for (auto it = m->begin(); it != m->end();)
            it = it->second.empty() ? m->erase(it) : std::next(it);
    }
}

template <typename T>
class MonthCloseTaxEndToEnd : public TClosingFormSuite<T>
{
};

using Suites = ::testing::Types<TDocumentsSuite<false>, TDocumentsSuite<true>>;
TYPED_TEST_SUITE(MonthCloseTaxEndToEnd, Suites);

QString L(const TSide& debit, const TSide& credit, double sum, const char* text)
{
    return TMonth::Line(debit, credit, sum, QString::fromUtf8(text));
}

}  // namespace tMonthCloseTaxEndToEnd

using namespace tMonthCloseTaxEndToEnd;

TYPED_TEST(MonthCloseTaxEndToEnd, DecemberFilledAndPostedThroughTheWindowIsWhatHledgerComputes)
{
    TGeneralOptionForAWhile taxAccounting(this->Host(), QStringLiteral("_ISNU_"), QStringLiteral("1"));
    ASSERT_TRUE(taxAccounting.Ok);
    TMonth m(this->Host(), QVariantMap{{QStringLiteral("ISPBU18_"), QStringLiteral("1")}, {QStringLiteral("ISDIRCOST_"), QStringLiteral("0")}});
    PostTaxDecember(m);
    m.Element(QStringLiteral("G"), QStringLiteral("СПРАВОЧНИК.НОМЕНКЛАТУРА"), {{QStringLiteral("CODE_"), QStringLiteral("%1-Т").arg(m.LegalEntity)}});
    const TSide source = SideOf("83.09"), payroll = SideOf("Н70", nullptr, "ВР");
    // November: taxable differences of 1000 on the fixed assets and 300 on the finished goods.
    ASSERT_TRUE(m.Post({2024, 11, 12}, {{SideOf("Н01.01", nullptr, "ВР"), payroll, 1000}, {SideOf("Н43", nullptr, "ВР"), payroll, 300}}));
    // December: sales and other income in accounting; indirect production costs in each kind; the
    // fixed assets' difference turns deductible (1000 to -500), equipment gets a deductible
    // difference of 500, the goods' falls to 100.
    ASSERT_TRUE(m.Post({2024, 12, 20},
                       {{source, SideOf("90.01.1", "G"), 300000},
                        {SideOf("90.02.1", "G"), source, 180000},
                        {source, SideOf("91.01", "O1"), 5000},
                        {SideOf("91.02", "O1"), source, 2000},
                        {SideOf("Н20.02", "Rent", "НУ"), SideOf("Н41", nullptr, "НУ"), 5000},
                        {SideOf("Н25.02", "Rent", "ПР"), SideOf("Н41", nullptr, "ПР"), 100},
                        {SideOf("Н20.02", "Rent", "ВР"), SideOf("Н41", nullptr, "ВР"), 400},
                        {payroll, SideOf("Н01.01", nullptr, "ВР"), 1500},
                        {payroll, SideOf("Н07", nullptr, "ВР"), 500},
                        {payroll, SideOf("Н43", nullptr, "ВР"), 200}}));

    // A new close of the month in its window: seventeen steps, 13 and 14 greyed; every other step
    // but the balance reformation ticked.
    auto* document = new TDocument(nullptr, QStringLiteral("ЗАКРЫТИЕ_ПЕРИОДА"), 0, true, false);
    const QWidgetList before = QApplication::topLevelWidgets();
    ASSERT_TRUE(OpenDocumentForm(document, domNew));
    QPointer<TD1701DocForm> form = tFormsFixture::LastOf<TD1701DocForm>(before);
    ASSERT_TRUE(form);
    tDocumentFixture::SetValue(form->Document->JournalRecord, "_IDURL_", cds::Value(m.LegalEntity));
    tFormsFixture::Type(form, "ctDBEditDocNum", QStringLiteral("ЗМН-%1").arg(m.LegalEntity));
    tFormsFixture::Type(form, "ctDBEditDocDate", QStringLiteral("31.12.2024"));
    {
        const int kind = this->Host().KindId(QStringLiteral("ЗАКРЫТИЕ_ПЕРИОДА"));
        TDnDataSet operations(nullptr, QStringLiteral("СПРАВОЧНИК.ОПЕРАЦИИ"));
        ASSERT_TRUE(operations.Open());
        int operation = 0;
        for (operations.ctClientDataSet1->First(); !operations.ctClientDataSet1->Eof(); operations.ctClientDataSet1->Next())
            if (RefIdOf(operations.GetFieldValue(QStringLiteral("_OWNER_"))) == kind
                && operations.GetFieldValue(QStringLiteral("_DESCR_")).toString().trimmed() == QStringLiteral("Закрытие месяца"))
                operation = RefIdOf(operations.GetFieldValue(QStringLiteral("_ID_")));
        // The seeded one: other suites of the program add operations of the kind that close nothing.
        ASSERT_NE(operation, 0) << "the seeded operation of the close";
        tDocumentFixture::SetValue(form->Document->JournalRecord, "_IDHOPER_", cds::Value(operation));
    }
    form->HOperChanged(false);
    form->ApplicationEvents1Idle();
    QListWidget* steps = form->ctCheckListBoxActions;
    ASSERT_EQ(steps->count(), 17);
    for (int i = 0; i < steps->count(); ++i) {
        const bool choosable = i != 12 && i != 13;
        EXPECT_EQ(bool(steps->item(i)->flags() & Qt::ItemIsEnabled), choosable) << i;
        if (choosable && i != 3)
            steps->item(i)->setCheckState(Qt::Checked);
    }
    TMessages messages(this->Host());
    {
        TScriptedMessageBoxes boxes;
        boxes.Queue(IDYES);
        ASSERT_TRUE(tFormsFixture::Press(form, "ctBitBtnCountAm"));
        ASSERT_EQ(boxes.Asked().size(), 1u);
    }
    // Step 6 alone has nothing to do, and says so.
    ASSERT_EQ(messages.Lines.size(), 1) << messages.Lines.join('\n').toStdString();
    EXPECT_TRUE(messages.Lines.at(0).contains(TMonthCloseHRBU::StepCaptions().at(5))) << messages.Lines.at(0).toStdString();
    // Pictures of the filled close for a reader, when asked: the steps and the rows, each page.
    if (const QString shot = qEnvironmentVariable("DN_MONTH_CLOSE_SCREENSHOT"); !shot.isEmpty() && this->Host().Kind == QStringLiteral("INTERBASE")) {
        form->resize(1280, 760);
        const int rowsPage = form->ctPageControl->currentIndex();
        for (int page : {0, rowsPage}) {
            form->ctPageControl->setCurrentIndex(page);
            QApplication::processEvents();
            form->grab().save(QString(shot).replace(QStringLiteral(".png"), QStringLiteral("-%1.png").arg(page)));
        }
    }

    // The tax effects by hand, at 20 %.
    for (const auto& [label, book] : {std::pair{"K01", "ПЕРЕЧИСЛЕНИЕ.ВИДЫ_РАСЧЕТОВ_ПО_НАЛОГАМ"}, std::pair{"A", "ПЕРЕЧИСЛЕНИЕ.ВИДЫ_АКТИВОВ_И_ОБЯЗАТЕЛЬСТВ"}}) {
        TDnDataSet set(nullptr, QStringLiteral("СПРАВОЧНИК.ПЕРЕЧИСЛЕНИЯ"));
        ASSERT_TRUE(set.Open());
        const QString account = QLatin1String(label) == QLatin1String("A") ? QStringLiteral(" 09") : QStringLiteral(" 68.04.2");
        for (set.ctClientDataSet1->First(); !set.ctClientDataSet1->Eof(); set.ctClientDataSet1->Next()) {
            const QString code = set.GetFieldValue(QStringLiteral("_CODE_")).toString().trimmed();
            if (set.GetFieldValue(QStringLiteral("_KIND_")).toString().trimmed() == QString::fromUtf8(book)
                && (QLatin1String(label) == QLatin1String("A") || code == QStringLiteral("01")))
                m.Remember(QLatin1String(label) == QLatin1String("A") ? QStringLiteral("A") + code : QStringLiteral("K01"),
                           TDnDataSet::AnalyticsBookKey(AccountIdByCode(account), 1), RefIdOf(set.GetFieldValue(QStringLiteral("_ID_"))));
        }
    }
    QStringList pbu18;
    for (const QString& row : m.Rows(*form->Document))
        if (row.contains(QStringLiteral("68.04.2")))
            pbu18 << row;
    const TSide tax = SideOf("68.04.2", "K01");
    EXPECT_EQ(pbu18.join('\n').toStdString(),
              (QStringList{
                   // Permanent differences debited to Н90 and Н91 but not against Н99.01: 700 of other
                   // expenses, the excess of rationing 300 + 1400 + 1800 + 952, the red storno of the
                   // indirect ones -300 - 1000 - 100 and their closing 1000 + 100.
                   L(SideOf("99.02.3"), tax, 970.40, "ПНО"),
                   // The fixed assets: 1000 taxable repaid, 500 deductible recognised.
                   L(SideOf("09", "A01"), tax, 100, "Признание ОНА"),
                   L(SideOf("77", "A01"), tax, 200, "Погашение ОНО"),
                   L(SideOf("09", "A04"), tax, 100, "Признание ОНА"),
                   // The storno of the indirect production costs 3000 + 5000 + 400 on Н20.01.
                   L(tax, SideOf("77", "A07"), 1680, "Признание ОНО"),
                   L(SideOf("77", "A08"), tax, 40, "Погашение ОНО"),
                   // The deferred expense of 1000 written off from Н97.21.
                   L(SideOf("77", "A10"), tax, 200, "Погашение ОНО"),
                   // The goods: a deductible 1000 falls to 200.
                   L(tax, SideOf("09", "A11"), 160, "Погашение ОНА"),
                   // Н99.01 takes the temporary differences of Н90 (132000) and Н91 (1200).
                   L(SideOf("09", "A20"), tax, 26640, "Признание ОНА"),
                   // The accounting profit: sales 300000 - 180000, other 5000 - 2000 - 600.
                   L(SideOf("99.02.1"), tax, 24480, "Усл. расход по налогу на прибыль")})
                  .join('\n')
                  .toStdString());

    ASSERT_TRUE(tFormsFixture::Press(form, "ctBitBtnPost"));
    if (form)
        delete form.data();

    // The month's totals as the next close reads them, against hledger over the exported entries.
    auto next = m.CloseDocument({2024, 12, 31});
    TMonthCloseHRBU engine;
    QString error;
    ASSERT_TRUE(engine.Prepare(next.get(), &error)) << error.toStdString();
    TByKind turnover, closing;
    SystemTotals(*engine.Totals, turnover, closing);
    for (const char* kind : {"НУ", "ПР", "ВР"})
        for (const char* code : {"Н90", "Н91"})
            EXPECT_EQ(engine.Totals->ValueByIndicator(QStringLiteral("ОБКТ-ОБ"), {QString::fromUtf8(code)}, {}, false, 0, QString::fromUtf8(kind)), 0.0)
                << code << " " << kind;
    for (const char* kind : {"БУ", "НУ", "ПР", "ВР"})
        EXPECT_TRUE(turnover.count(QString::fromUtf8(kind))) << kind;
    // The tax settlements took the tax effects above: 1680 + 160 debited, the rest credited.
    EXPECT_EQ(turnover[QStringLiteral("БУ")][QStringLiteral("68.04.2")], (1680 + 160 - 52730.40) * 100);
    EXPECT_EQ(turnover[QStringLiteral("ВР")][QStringLiteral("Н01.01")], -1500 * 100);

    if (!tJournalBalances::Installed(QStringLiteral("hledger")))
        GTEST_SKIP() << "hledger is not installed";
    QTemporaryDir dir;
    const QString journal = dir.filePath(QStringLiteral("entries.journal"));
    const QString exported = tDocumentFixture::ExportJournal(this->Host(), journal);
    ASSERT_TRUE(exported.isEmpty()) << exported.toStdString();
    TByKind hledgerTurnover, hledgerClosing;
    for (const QString& kind : {QStringLiteral("БУ"), QStringLiteral("НУ"), QStringLiteral("ПР"), QStringLiteral("ВР")}) {
        tJournalBalances::TQuery q;
        q.Tag = QStringLiteral("kind");
        q.Value = kind;
        q.Tag2 = QStringLiteral("entity");
        q.Value2 = QString::number(m.LegalEntity);
        q.End = QDate(2025, 1, 1);
        QString failure;
        if (TBalances b = tJournalBalances::Balances(QStringLiteral("hledger"), journal, q, &failure); !b.empty())
            hledgerClosing[kind] = b;
        q.Begin = QDate(2024, 12, 1);
        if (TBalances b = tJournalBalances::Balances(QStringLiteral("hledger"), journal, q, &failure); !b.empty())
            hledgerTurnover[kind] = b;
        ASSERT_TRUE(failure.isEmpty()) << failure.toStdString();
    }
    EXPECT_EQ(Kopecks(turnover).toStdString(), Kopecks(hledgerTurnover).toStdString());
    EXPECT_EQ(Kopecks(closing).toStdString(), Kopecks(hledgerClosing).toStdString());
}
