// The cost of a month's output end to end through the windows offscreen, on embedded Firebird and
// on a dBASE folder. The December of the engine's tests (costs on 20 by department, cost item and
// kind; products of several kinds and coefficients received in three goods receipts over two
// warehouses mapped to departments and one that is not) is costed as a user does it: from
// "Журналы" → "Документы по номенклатуре" a work-in-progress document is made, filled from the
// balances, its amounts typed and posted; then a direct-cost document is analysed, filled and
// posted. The amounts, products, rows and re-costed receipts are the figures worked out by hand
// below; the stored movements and receipt rows are read back with isql-fb or python3-dbfread;
// once posted, 20 keeps the work in progress, 43 per product is what `hledger balance` computes
// over the journal the totals tool exports, and what the goods register's cards cost per product.

#include "docforms/closing/uD0503DocForm.h"
#include "docforms/closing/uD0505DocForm.h"

#include "tClosingFormSuite.h"
#include "tDirectCostFixture.h"
#include "tFormsFixture.h"

#include "core/data/uDnDataSet.h"
#include "core/references/uRefValues.h"
#include "core/util/uMessageBox.h"
#include "engine/closing/uDirectCostAnalysis.h"
#include "engine/documents/uDocument.h"
#include "engine/documents/uJournalDoc.h"
#include "shell/mdi/uEnumChoiceFrame.h"
#include "windows/journals/uJournalDocForm.h"
#include "windows/journals/uJournalsRegistration.h"
#include "windows/references/uAnalitFrame.h"
#include "windows/references/uRefChoiceFrame.h"

#include "../../engine/accounting/tJournalBalances.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFocusEvent>
#include <QPointer>
#include <QRadioButton>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using tDirectCostFixture::TProduction;
using tDocumentFixture::TDocumentsSuite;

namespace {

template <typename T>
class DirectCostEndToEnd : public TClosingFormSuite<T>
{
protected:
    void SetUp() override
    {
        TClosingFormSuite<T>::SetUp();
        TJournalDoc::Register();
        RegisterJournalWindows();
        TJournalDocForm::Register();
        FEntity = this->Host().DefaultLegalEntityId;
    }
    void TearDown() override
    {
        tFormsFixture::CloseWindowsOf<TJournalDocForm>();
        this->Host().ChooseValueHook = nullptr;
        this->Host().DefaultLegalEntityId = FEntity;
        TClosingFormSuite<T>::TearDown();
    }

public:
    // "Новый" of the journal window, the kind of the given name chosen from the list it offers;
    // the document form of the class that opens.
    template <typename Form>
    QPointer<Form> NewFromJournal(TJournalDocForm* journal, const QString& kindTitle)
    {
        QStringList offered;
        this->Host().ChooseValueHook = [&](const QStringList& lines, const QString&, int) {
            offered = lines;
            for (const QString& line : lines)
                if (line.section(QLatin1Char('='), 0, -2) == kindTitle)
                    return line.section(QLatin1Char('='), -1);
            return QString();
        };
        const QWidgetList before = QApplication::topLevelWidgets();
        journal->ApplicationEvents1Idle();
        journal->cmdAddElement->trigger();
        this->Host().ChooseValueHook = nullptr;
        QPointer<Form> form = tFormsFixture::LastOf<Form>(before);
        EXPECT_TRUE(form) << kindTitle.toStdString() << " among " << offered.join(QStringLiteral(", ")).toStdString();
        return form;
    }

    // The number, the date and the business operation chosen by its name in the header's list.
    static void TypeHeader(TCustomDocumentForm* form, const QString& number, const QString& operation)
    {
        tFormsFixture::Type(form, "ctDBEditDocNum", number);
        tFormsFixture::Type(form, "ctDBEditDocDate", QStringLiteral("31.12.2024"));
        QComboBox* combo = form->ctEnumChoiceFrameHOper->ctDBComboBox;
        const int index = combo->findText(operation);
        ASSERT_GE(index, 0) << operation.toStdString();
        combo->setCurrentIndex(index);
        emit combo->activated(index);
        form->ApplicationEvents1Idle();
    }

private:
    int FEntity = 0;
};

using Suites = ::testing::Types<TDocumentsSuite<false>, TDocumentsSuite<true>>;
TYPED_TEST_SUITE(DirectCostEndToEnd, Suites);

// The work-in-progress rows as "<department>,<cost item>,<kind>=<balance>/<stays>".
QStringList WipRows(TProduction& p, TDocument& doc)
{
    QStringList rows;
    TDnDataSet* set = doc.Rows;
    for (set->First(); !set->ctClientDataSet1->Eof(); set->Next()) {
        QStringList key;
        for (const auto& [n, letters] : {std::pair{1, "P"}, std::pair{2, "Z"}, std::pair{3, "K"}})
            key << p.Label(RefIdOf(set->GetFieldValue(QStringLiteral("_IDANL%1BS_").arg(n))), letters);
        rows << key.join(',') + QLatin1Char('=') + QString::number(set->GetFieldValue(QStringLiteral("_SUMFULL_")).toDouble(), 'f', 2)
                    + QLatin1Char('/') + QString::number(set->GetFieldValue(QStringLiteral("_SUM_")).toDouble(), 'f', 2);
    }
    rows.sort();
    return rows;
}

// A map keyed by product ("A,0,0", "A,W1,0" → "A").
std::map<QString, qint64> ByProduct(const std::map<QString, qint64>& balances)
{
    std::map<QString, qint64> products;
    for (const auto& [key, kopecks] : balances)
        products[key.section(QLatin1Char(','), 0, 0)] += kopecks;
    return tJournalBalances::WithoutZeros(products);
}

}  // namespace

TYPED_TEST(DirectCostEndToEnd, AMonthsOutputCostedThroughTheWindowsIsWhatTheLedgerAndTheRegisterHold)
{
    auto& host = this->Host();
    TProduction p(host, false);
    tMonthCloseFixture::TMonth& m = *p.M;
    // What the month starts from, whole on both sides: the November receipt of A (7 at 5.00) came
    // onto 43, and the internal transfer of A into W1 (5.00) left another card of A.
    ASSERT_TRUE(m.Post({2024, 11, 30}, {{tMonthCloseFixture::SideOf("43", "A"), tMonthCloseFixture::SideOf("83.09"), 5}}));
    const int cardAW2 = host.AddRow(QStringLiteral("РЕГИСТР.НОМЕНКЛАТУРА"),
                                    {{QStringLiteral("IDURL_"), m.LegalEntity}, {QStringLiteral("IDACC_"), TProduction::Acc("43")},
                                     {QStringLiteral("IDNOM_"), m.Id(QStringLiteral("A"))}, {QStringLiteral("IDSCLAD_"), m.Id(QStringLiteral("W2"))},
                                     {QStringLiteral("IDKBK_"), 0}});
    ASSERT_NE(cardAW2, 0);
    ASSERT_NE(host.AddRow(QStringLiteral("РЕГИСТР.НОМЕНКЛАТУРА_ОБОРОТЫ"),
                          {{QStringLiteral("CONNECT_"), cardAW2}, {QStringLiteral("DOCDATE_"), QDate(2024, 12, 15)},
                           {QStringLiteral("IDNOM_"), m.Id(QStringLiteral("A"))}, {QStringLiteral("CREDCOL_"), 7.0},
                           {QStringLiteral("ISCREDIT_"), QStringLiteral("1")}, {QStringLiteral("ISVNPER_"), QStringLiteral("1")},
                           {QStringLiteral("SUMSEB_"), 5.0}, {QStringLiteral("SUMEDSEB_"), 5.0 / 7}}),
              0);
    host.DefaultLegalEntityId = m.LegalEntity;
    tMonthCloseFixture::TMessages monitor(host);

    // "Журналы" → "Документы по номенклатуре".
    // A question that no step below answers is a failure, not a wait.
    TScriptedMessageBoxes unexpected;
    QPointer<TJournalDocForm> journal = tFormsFixture::OpenJournal<TJournalDocForm>(202);
    ASSERT_TRUE(journal);

    // ---- the work in progress ----
    QPointer<TD0503DocForm> wip = this->template NewFromJournal<TD0503DocForm>(journal, QStringLiteral("Незавершенное производство"));
    ASSERT_TRUE(wip);
    this->TypeHeader(wip, QStringLiteral("НП-%1").arg(m.LegalEntity), QStringLiteral("Незавершенное производство"));
    EXPECT_EQ(RefIdOf(wip->Document->JournalValue(QStringLiteral("_IDHOPER_"))), p.Operation(tDirectCostFixture::kWip));
    EXPECT_EQ(RefIdOf(wip->Document->JournalValue(QStringLiteral("_IDURL_"))), m.LegalEntity);
    // The account typed into its frame: the edit takes the focus (the form narrows the chart to
    // the operation's accounts), "20" is typed into the find box and the first line offered taken.
    auto* account = wip->findChild<TRefChoiceFrame*>(QStringLiteral("ctRefChoiceFrameAccNP"));
    ASSERT_TRUE(account);
    QFocusEvent focus(QEvent::FocusIn);
    QApplication::sendEvent(account->ctDBEdit, &focus);
    tFormsFixture::Choose(account, QStringLiteral("20"));
    wip->ApplicationEvents1Idle();
    ASSERT_EQ(RefIdOf(wip->Document->HeaderValue(QStringLiteral("_IDACCNP_"))), TProduction::Acc("20"));
    EXPECT_TRUE(account->ctDBEdit->text().startsWith(QStringLiteral("20"))) << account->ctDBEdit->text().toStdString();
    EXPECT_EQ(this->Press(wip, "ctBitBtnCountAm", {IDYES}), QStringList{QStringLiteral("Сформировать табличную часть документа?")});
    // A row per balance of 20 on the 31st, nothing yet staying in production.
    EXPECT_EQ(WipRows(p, *wip->Document),
              (QStringList{"P1,Z1,KP=10200.00/0.00", "P2,Z1,KP=3000.00/0.00", "P2,Z1,KW=700.00/0.00"}));
    // What stays in production, typed on the row page: 10,000.00 of P1's products and all of P2's works.
    TDnDataSet* wipRows = wip->Document->Rows;
    for (const auto& [department, kind, sum] : {std::tuple{"P1", "KP", "10000"}, std::tuple{"P2", "KW", "700"}}) {
        auto current = [&, department = department, kind = kind] {
            return RefIdOf(wipRows->GetFieldValue(QStringLiteral("_IDANL1BS_"))) == m.Id(QString::fromLatin1(department))
                   && RefIdOf(wipRows->GetFieldValue(QStringLiteral("_IDANL3BS_"))) == m.Id(QString::fromLatin1(kind));
        };
        wipRows->First();
        while (!wipRows->ctClientDataSet1->Eof() && !current())
            wipRows->Next();
        ASSERT_FALSE(wipRows->ctClientDataSet1->Eof()) << department << " " << kind;
        tFormsFixture::Type(wip, "ctDBEditEltSum", QString::fromLatin1(sum));
    }
    EXPECT_EQ(WipRows(p, *wip->Document),
              (QStringList{"P1,Z1,KP=10200.00/10000.00", "P2,Z1,KP=3000.00/0.00", "P2,Z1,KW=700.00/700.00"}));
    EXPECT_EQ(this->Press(wip, "ctBitBtnPost", {}), QStringList());
    ASSERT_EQ(tFormsFixture::FormText(wip->Document->JournalValue(QStringLiteral("_ISPOST_"))), QStringLiteral("1"));
    const int wipId = RefIdOf(wip->Document->JournalValue(QStringLiteral("_ID_")));
    EXPECT_EQ(TDirectCostAnalysis::PostedWorkInProgress(m.LegalEntity, tDirectCostFixture::kDate), wipId);
    delete wip.data();

    // ---- the direct costs ----
    QPointer<TD0505DocForm> form = this->template NewFromJournal<TD0505DocForm>(journal, QStringLiteral("Себестоимость продукции"));
    ASSERT_TRUE(form);
    this->TypeHeader(form, QStringLiteral("СП-%1").arg(m.LegalEntity), QStringLiteral("Себестоимость продукции"));
    EXPECT_EQ(RefIdOf(form->Document->JournalValue(QStringLiteral("_IDHOPER_"))), p.Operation(tDirectCostFixture::kDirect));
    form->ctAnalitFrameBS->TypeAccountCode(QStringLiteral("43"));
    form->ctAnalitFrameKS->TypeAccountCode(QStringLiteral("20"));
    ASSERT_EQ(RefIdOf(form->Document->HeaderValue(QStringLiteral("_IDACCBS_"))), TProduction::Acc("43"));
    ASSERT_EQ(RefIdOf(form->Document->HeaderValue(QStringLiteral("_IDACCKS_"))), TProduction::Acc("20"));
    form->ApplicationEvents1Idle();
    form->ctDBCheckBoxIsChkPodr->click();
    form->findChild<QRadioButton*>(QStringLiteral("ctRadioKind0"))->click();
    ASSERT_EQ(tFormsFixture::FormText(form->Document->HeaderValue(QStringLiteral("_ISCHKPODR_"))), QStringLiteral("1"));
    ASSERT_EQ(form->Document->HeaderValue(QStringLiteral("_KIND_")).toInt(), 0);

    const QStringList analyse = this->Press(form, "ctBitBtnAnalyse", {IDYES, IDYES});
    ASSERT_FALSE(analyse.isEmpty());
    EXPECT_EQ(analyse.first(), QStringLiteral("Проанализировать прямые расходы?"));
    // By hand. P1: 10,200.00 on 20 less the 10,000.00 in progress = 200.00; P2: 3,000.00 of its
    // products (its works, 700.00, are costed by a document of works and stay in progress here);
    // the products of W3, which no department owns, get an empty amounts row and a message.
    EXPECT_EQ(p.Amounts(*form->Analysis), (QStringList{"0,KP,=0.00", "P1,KP,=200.00", "P2,KP,=3000.00"}));
    // P1 received A three times (1 each, coefficient 0 counts as 1) and B once with coefficient
    // 3: 200.00 shared 3 : 3, 33.333333 a unit of A; P2's C, 4 + 1, takes 3,000.00, 600.00 a unit.
    // The goods G and the service S fit no product document.
    EXPECT_EQ(p.Products(*form->Analysis), (QStringList{"0,D=2*0:0.00/0.000000[0.00]", "P1,A=3*0:100.00/33.333333[0.00]",
                                                        "P1,B=1*3:100.00/100.000000[0.00]", "P2,C=5*0:3000.00/600.000000[0.00]"}));
    EXPECT_EQ(form->CountSumLines(true),
              (QStringList{"Сумма к распределению=3 200.00", "Количество=11.00", "Сумма распределения=3 200.00", "Сумма себестоимости=0.00"}));
    const QString unmapped = QStringLiteral("Склад (код %1) не сопоставлен подразделению: его продукция учтена без подразделения.")
                                 .arg(m.Id(QStringLiteral("W3")));
    EXPECT_TRUE(monitor.Lines.contains(unmapped)) << monitor.Lines.join('\n').toStdString();

    const QStringList fill = this->Press(form, "ctBitBtnFillDocument", {IDYES, IDYES});
    ASSERT_FALSE(fill.isEmpty());
    EXPECT_EQ(fill.first(), QStringLiteral("Сформировать проводки документа?"));
    const QStringList rows = {"Dt 43(A) Kt 20(P1,Z1,KP) 100.00 x3", "Dt 43(B) Kt 20(P1,Z1,KP) 100.00 x1",
                              "Dt 43(C) Kt 20(P2,Z1,KP) 3000.00 x5"};
    EXPECT_EQ(p.Rows(*form->Document), rows);
    EXPECT_EQ(this->Press(form, "ctBitBtnPost", {}), QStringList());
    ASSERT_EQ(tFormsFixture::FormText(form->Document->JournalValue(QStringLiteral("_ISPOST_"))), QStringLiteral("1"));
    tFormsFixture::CloseForms();
    delete journal.data();
    for (const auto& asked : unexpected.Asked())
        ADD_FAILURE() << "asked: " << asked.Text.toStdString();

    // The receipts re-costed by hand: A 33.333333 a unit in its receipts of December, 33.33 each
    // and the remainder 33.34 on the last; B 100.00; C 600.00 a unit, 2,400.00 and 600.00; the
    // November receipt, the transfer and what fits no document keep their costs.
    const QStringList moves = {"A:7=5.00/0.71",  "A:1=33.33/33.33", "B:1=100.00/100.00", "A:7=5.00/0.71",   "A:1=33.33/33.33",
                               "C:4=2400.00/600.00", "S:2=0.00/0.00", "A:1=33.34/33.34",  "C:1=600.00/600.00", "D:2=0.00/0.00",
                               "G:5=0.00/0.00"};
    QStringList movements = p.Movements();
    movements.removeAll(QStringLiteral("A:0=5.00/0.71"));   // what the transfer took from W2
    EXPECT_EQ(movements, moves);
    const QStringList receipts = {"R0:A=33.33/33.33", "R0:B=100.00/100.00", "R1:A=33.33/33.33", "R1:C=2400.00/600.00",
                                  "R1:S=0.00/0.00",   "R2:A=33.34/33.34",   "R2:C=600.00/600.00", "R2:D=0.00/0.00", "R2:G=0.00/0.00"};
    EXPECT_EQ(p.ReceiptRows(), receipts);

    // Posted: 20 keeps what the work in progress says stays; 43 holds per product the month's
    // costs and A's November receipt.
    std::map<QString, qint64> inProgress;
    {
        TDocument stored(nullptr, tDirectCostFixture::kWip, wipId);
        ASSERT_TRUE(stored.Loaded);
        for (const QString& row : WipRows(p, stored))
            inProgress[row.section('=', 0, 0)] = qRound64(row.section('/', 1).toDouble() * 100);
    }
    EXPECT_EQ(p.Closing("20"), tJournalBalances::WithoutZeros(inProgress));
    EXPECT_EQ(p.Closing("20"), (std::map<QString, qint64>{{"P1,Z1,KP", 1000000}, {"P2,Z1,KW", 70000}}));
    const std::map<QString, qint64> output = ByProduct(p.Closing("43"));
    EXPECT_EQ(output, (std::map<QString, qint64>{{"A", 10500}, {"B", 10000}, {"C", 300000}}));

    // The stored movements and receipt rows as the independent readers see them, and the goods
    // register's cost per product at the end of the month equal to 43's.
    TProduction::TStoredCosts stored;
    QString unread;
    if (!p.ReadStored(stored, &unread))
        GTEST_SKIP() << unread.toStdString();
    QStringList movesWanted, rowsWanted;
    for (const QString& move : moves)
        if (move != QLatin1String("A:7=5.00/0.71"))
            movesWanted << move.section('=', 1);
    for (const QString& receipt : receipts)
        rowsWanted << receipt.section('=', 1);
    EXPECT_EQ(stored.Movements, movesWanted);
    EXPECT_EQ(stored.ReceiptRows, rowsWanted);
    EXPECT_EQ(stored.ClosingCost, output);

    // hledger over the journal the totals tool exports: 43 per product as the totals have it.
    if (!tJournalBalances::Installed(QStringLiteral("hledger")))
        GTEST_SKIP() << "hledger is not installed";
    QTemporaryDir dir;
    const QString journalFile = dir.filePath(QStringLiteral("entries.journal"));
    const QString exported = tDocumentFixture::ExportJournalByTool(host, journalFile);
    ASSERT_TRUE(exported.isEmpty()) << exported.toStdString();
    QString failure;
    const std::map<QString, qint64> ledger = p.LedgerByProduct(journalFile, "43", {"A", "B", "C", "D", "G", "S"}, &failure);
    ASSERT_TRUE(failure.isEmpty()) << failure.toStdString();
    EXPECT_EQ(ByProduct(ledger), output);
}
