// The month-close document form offscreen, on embedded Firebird and on a dBASE folder: a new
// document shows the steps of the close, the ticked ones are kept in the header, "Заполнить" runs
// them over a month of posted entries and "Провести" posts the rows; opened again from "Журналы" ->
// "Регламентные документы" it keeps its steps and cannot be filled, and the journal unposts it.
// Then what a user may get wrong, as a table, the factor of the imputed-income activity, and the
// steps following the legal entity's tax regime. At the end a quarter of an organisation on the
// simplified tax system ("income less expenses", with activity under the imputed-income tax),
// closed at its end: purchases paid before, after and in part; materials received with procurement
// costs and issued to production and to selling; goods sold with their selling costs on 44.03; a
// fixed and an intangible asset paid in instalments; a deferred expense; income and expenses of
// both activities. The rows of every step are worked out by hand; after "Провести" the memo and
// recognition accounts per counterparty and contract are read by hledger (and ledger) from the
// journal the totals tool exports; the printed expense calculation of the posted close opens
// filled. For the object of taxation "income" the recognition steps write nothing.

#include "docforms/closing/uClosingFormsRegistration.h"
#include "docforms/closing/uD1701DocForm.h"

#include "tFormsFixture.h"
#include "tJournalBalances.h"
#include "tMonthCloseFixture.h"
#include "tPostingFixture.h"

#include "core/data/uDnDataSet.h"
#include "core/references/uAccount.h"
#include "core/references/uRefValues.h"
#include "core/util/uMessageBox.h"
#include "docforms/base/uFormDocumentFactory.h"
#include "engine/documents/uDocument.h"
#include "engine/accounting/export/uLedgerJournalExport.h"
#include "engine/documents/uJournalDoc.h"
#include "engine/documents/uPrintDocument.h"
#include "platform/sheetview/uSheetPrint.h"
#include "reports/printforms/uDocumentPrinting.h"
#include "reports/printforms/uPrintFormsRegistration.h"
#include "reports/workbook/uDnF1Book.h"
#include "reports/workbook/uDnF1BookEnvironment.h"
#include "windows/journals/uJournalDocForm.h"
#include "windows/journals/uJournalsRegistration.h"
#include "shell/mdi/uDnDBGrid.h"
#include "windows/references/uRefChoiceFrame.h"
#include "tScreenshots.h"

#include <QApplication>
#include <QDir>
#include <QFocusEvent>
#include <QLabel>
#include <QListWidget>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace tMonthCloseFixture;
using tDocumentFixture::SetValue;
using tPostingFixture::EntriesText;
using tDocumentFixture::TDocumentsSuite;

namespace {

template <typename T>
class MonthCloseForm : public T
{
protected:
    void SetUp() override
    {
        T::SetUp();
        RegisterDocumentForms();
        RegisterClosingForms();
        RegisterJournals();
        TJournalDoc::Register();
        this->Host().ReadRightHook = nullptr;
        this->Host().WriteRightHook = nullptr;
        Unexpected = std::make_unique<TScriptedMessageBoxes>();
    }
    void TearDown() override
    {
        tFormsFixture::CloseForms();
        Unexpected.reset();
        QList<QPointer<QWidget>> journals;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (qobject_cast<TJournalDocForm*>(w))
                journals << w;
        for (const QPointer<QWidget>& w : journals)
            delete w.data();
        T::TearDown();
    }
    std::unique_ptr<TScriptedMessageBoxes> Unexpected;

public:
    // A March of sales outside the imputed-income tax: 100000 revenue, 60000 cost.
    void Sales(TMonth& m)
    {
        m.Element(QStringLiteral("G"), QStringLiteral("СПРАВОЧНИК.НОМЕНКЛАТУРА"), {{QStringLiteral("CODE_"), QStringLiteral("ЗМФ-Т")}});
        const TSide source{QStringLiteral("83.09"), {}};
        const TSide revenue{QStringLiteral("90.01.1"), {QStringLiteral("G")}}, cost{QStringLiteral("90.02.1"), {QStringLiteral("G")}};
        ASSERT_TRUE(m.Post({2024, 3, 10}, {{source, revenue, 100000}, {cost, source, 60000}}));
    }
    // The seeded business operation "Закрытие месяца" of the kind, or one of the given name.
    int Operation(const QString& name)
    {
        const int kind = this->Host().KindId(QStringLiteral("ЗАКРЫТИЕ_ПЕРИОДА"));
        TDnDataSet ops(nullptr, QStringLiteral("СПРАВОЧНИК.ОПЕРАЦИИ"));
        EXPECT_TRUE(ops.Open());
        for (ops.ctClientDataSet1->First(); !ops.ctClientDataSet1->Eof(); ops.ctClientDataSet1->Next())
            if (RefIdOf(ops.GetFieldValue(QStringLiteral("_OWNER_"))) == kind &&
                ops.GetFieldValue(QStringLiteral("_DESCR_")).toString().trimmed() == name)
                return RefIdOf(ops.GetFieldValue(QStringLiteral("_ID_")));
        return this->Host().AddRow(QStringLiteral("СПРАВОЧНИК.ОПЕРАЦИИ"),
                                   {{QStringLiteral("OWNER_"), kind}, {QStringLiteral("DESCR_"), name},
                                    {QStringLiteral("ELEMENT_"), QStringLiteral("1")}, {QStringLiteral("DEL_"), QStringLiteral("0")}});
    }
    // A new month-close document in its form: legal entity, date and business operation as typed.
    QPointer<TD1701DocForm> NewForm(int entity, const QString& date, const QString& operation)
    {
        auto* doc = new TDocument(nullptr, QStringLiteral("ЗАКРЫТИЕ_ПЕРИОДА"), 0, true, false);
        const QWidgetList before = QApplication::topLevelWidgets();
        if (!OpenDocumentForm(doc, domNew)) {
            delete doc;
            return nullptr;
        }
        QPointer<TD1701DocForm> form = tFormsFixture::LastOf<TD1701DocForm>(before);
        if (!form)
            return form;
        TDnDataSet* journal = form->Document->JournalRecord;
        SetValue(journal, "_IDURL_", cds::Value(entity));
        static int number = 0;
        tFormsFixture::Type(form, "ctDBEditDocNum", QStringLiteral("ЗМФ-%1").arg(++number));
        tFormsFixture::Type(form, "ctDBEditDocDate", date);
        SetValue(journal, "_IDHOPER_", cds::Value(Operation(operation)));
        form->HOperChanged(false);
        form->ApplicationEvents1Idle();
        return form;
    }
    static void Tick(TD1701DocForm* form, const QList<int>& steps)
    {
        for (int i : steps)
            form->ctCheckListBoxActions->item(i)->setCheckState(Qt::Checked);
    }
    // "Заполнить" pressed with the answers given; the questions asked.
    static QStringList Fill(TD1701DocForm* form, const QList<int>& answers)
    {
        TScriptedMessageBoxes boxes;
        for (int a : answers)
            boxes.Queue(a);
        EXPECT_TRUE(tFormsFixture::Press(form, "ctBitBtnCountAm"));
        QStringList asked;
        for (const auto& a : boxes.Asked())
            asked << a.Text;
        return asked;
    }
};

using Suites = ::testing::Types<TDocumentsSuite<false>, TDocumentsSuite<true>>;
TYPED_TEST_SUITE(MonthCloseForm, Suites);

QString ProfitLine(double sum)
{
    return TMonth::Line({QStringLiteral("90.09"), {}}, {QStringLiteral("99.01.1"), {QStringLiteral("P")}}, sum,
                        QStringLiteral("Прибыль(деят., не обл. ЕНВД)"));
}

}  // namespace

TYPED_TEST(MonthCloseForm, TickedStepsFillTheRowsAndPostingMakesOneEntryEach)
{
    TMonth m(this->Host(), false);
    this->Sales(m);
    QPointer<TD1701DocForm> form = this->NewForm(m.LegalEntity, QStringLiteral("31.03.2024"), QStringLiteral("Закрытие месяца"));
    ASSERT_TRUE(form);
    QListWidget* list = form->ctCheckListBoxActions;
    ASSERT_FALSE(list->isHidden());
    ASSERT_EQ(list->count(), 17);
    EXPECT_EQ(list->item(1)->text(), QStringLiteral("БУ Закрытие счета 90"));
    for (int i = 0; i < 17; ++i)
        EXPECT_EQ(bool(list->item(i)->flags() & Qt::ItemIsUserCheckable), i < 12 || i > 13) << i;
    EXPECT_TRUE(form->ctPanelENVDFactor->isHidden());

    // Ticking keeps the steps in the header; the first one (account 97) has nothing to do here.
    this->Tick(form, {1, 0});
    EXPECT_EQ(form->Document->Header->GetFieldValue(QStringLiteral("_ACTIONS_")).toString().trimmed(), QStringLiteral("[0][1]"));

    EXPECT_EQ(this->Fill(form, {IDYES}), QStringList{QStringLiteral("Сформировать табличную часть документа?")});
    // The same profit row the engine computes: 100000 - 60000 to 99.01.1.
    m.RememberItemOfKind(QStringLiteral("P"), QStringLiteral("ПРИБЫЛЬ_УБЫТОК_ОТ_ПРОДАЖ"));
    EXPECT_EQ(m.Rows(*form->Document), QStringList{ProfitLine(40000)});
    EXPECT_DOUBLE_EQ(form->Document->JournalValue(QStringLiteral("_DOCSUM_")).toDouble(), 40000);
    EXPECT_TRUE(form->cmdFillDocument->isEnabled());
    EXPECT_TRUE(form->ctDBGrid->isEnabled());

    // Posted from the form: one entry of the row.
    ASSERT_TRUE(tFormsFixture::Press(form, "ctBitBtnPost"));
    const int id = RefIdOf(form->Document->JournalValue(QStringLiteral("_ID_")));
    ASSERT_GT(id, 0);
    EXPECT_EQ(EntriesText(id).toStdString(),
              QStringLiteral("%1>%2:40000.00:P").arg(AccountIdByCode(QStringLiteral(" 90.09"))).arg(AccountIdByCode(QStringLiteral(" 99.01.1"))).toStdString());
    if (form)
        delete form.data();

    // Opened again from "Журналы" -> "Регламентные документы": the ticked steps come back and a
    // posted close cannot be filled.
    QPointer<TJournalDocForm> journal = tFormsFixture::OpenJournal<TJournalDocForm>(501);
    ASSERT_TRUE(journal);
    QPointer<TD1701DocForm> again = tFormsFixture::EditFromJournal<TD1701DocForm>(journal.data(), id);
    ASSERT_TRUE(again);
    again->ApplicationEvents1Idle();
    EXPECT_EQ(again->ctCheckListBoxActions->item(0)->checkState(), Qt::Checked);
    EXPECT_EQ(again->ctCheckListBoxActions->item(1)->checkState(), Qt::Checked);
    EXPECT_EQ(again->ctCheckListBoxActions->item(2)->checkState(), Qt::Unchecked);
    EXPECT_FALSE(again->cmdFillDocument->isEnabled());
    EXPECT_FALSE(again->ctBitBtnCountAm->isEnabled());
    delete again.data();

    // Unposted from the journal: the entries go.
    journal->ApplicationEvents1Idle();
    TScriptedMessageBoxes boxes;
    boxes.Queue(IDYES);
    journal->cmdMakeActions->trigger();
    ASSERT_EQ(boxes.Asked().size(), 1u);
    EXPECT_EQ(boxes.Asked()[0].Text, QStringLiteral("Отменить проведение документа?"));
    EXPECT_TRUE(EntriesText(id).isEmpty()) << EntriesText(id).toStdString();
}

// Tax accounting kept and PBU 18/02 applied: the user ticks the advertising rationing and the close
// of Н90; the rows carry their kinds of accounting, and once posted the month's Н90 is closed in
// every kind while the excess over the limit stays a permanent difference of Н44.01.
TYPED_TEST(MonthCloseForm, TaxStepsTickedFillRowsWithKindsThatPostAsSuch)
{
    TGeneralOptionForAWhile taxAccounting(this->Host(), QStringLiteral("_ISNU_"), QStringLiteral("1"));
    ASSERT_TRUE(taxAccounting.Ok);
    TMonth m(this->Host(), QVariantMap{{QStringLiteral("ISPBU18_"), QStringLiteral("1")}});
    int advertising = 0;
    {
        TDnDataSet groups(nullptr, QStringLiteral("СПРАВОЧНИК.НУ_ГРУППЫ_ВИДОВ_РАСХОДОВ"));
        ASSERT_TRUE(groups.Open());
        for (groups.ctClientDataSet1->First(); !groups.ctClientDataSet1->Eof(); groups.ctClientDataSet1->Next())
            if (groups.GetFieldValue(QStringLiteral("_KIND_")).toString().trimmed() == QStringLiteral("РАСХОДЫ_НА_РЕКЛАМУ_НОРМИРУЕМЫЕ"))
                advertising = RefIdOf(groups.GetFieldValue(QStringLiteral("_ID_")));
    }
    ASSERT_NE(advertising, 0);
    m.Element(QStringLiteral("Ad"), QStringLiteral("СПРАВОЧНИК.СЗ_ОБЩИЙ"),
              {{QStringLiteral("CODE_"), QStringLiteral("ЗМФ-Р")}, {QStringLiteral("IDVIDRASH_"), advertising}});
    const QString nu = QStringLiteral("НУ"), pr = QStringLiteral("ПР");
    const TSide goods{QStringLiteral("Н41"), {}, nu};
    ASSERT_TRUE(m.Post({2024, 3, 10}, {{goods, {QStringLiteral("Н90.01.1"), {}, nu}, 100000},
                                       {{QStringLiteral("Н44.01"), {QStringLiteral("Ad")}, nu}, goods, 1500}}));
    QPointer<TD1701DocForm> form = this->NewForm(m.LegalEntity, QStringLiteral("31.03.2024"), QStringLiteral("Закрытие месяца"));
    ASSERT_TRUE(form);
    this->Tick(form, {6, 10});
    EXPECT_EQ(this->Fill(form, {IDYES}), QStringList{QStringLiteral("Сформировать табличную часть документа?")});
    m.RememberItemOfKind(QStringLiteral("P"), QStringLiteral("ПРИБЫЛЬ_УБЫТОК_ОТ_ПРОДАЖ"));
    {
        TDnDataSet kinds(nullptr, QStringLiteral("СПРАВОЧНИК.ВИДЫ_НОМЕНКЛАТУРЫ"));
        ASSERT_TRUE(kinds.Open());
        ASSERT_TRUE(kinds.LocateRecord(QStringLiteral("_DESCR_"), cds::Value(QStringLiteral("Не определено")), false, cds::LocateDefault));
        m.Remember(QStringLiteral("UK"), QStringLiteral("СПРАВОЧНИК.ВИДЫ_НОМЕНКЛАТУРЫ"), RefIdOf(kinds.GetFieldValue(QStringLiteral("_ID_"))));
    }
    // The limit is 1 % of 100000; 500 over it; the sales result 100000 - 1000 and the excess.
    const TSide selling{QStringLiteral("Н90.07"), {QStringLiteral("UK")}, nu}, ad{QStringLiteral("Н44.01"), {QStringLiteral("Ad")}, nu};
    const TSide sellingPr{selling.Code, selling.Analytics, pr}, adPr{ad.Code, ad.Analytics, pr};
    EXPECT_EQ(m.Rows(*form->Document).join('\n').toStdString(),
              (QStringList{TMonth::Line(selling, ad, 1000, QStringLiteral("Нормир. расх. (Расходы на рекламу)")),
                           TMonth::Line(sellingPr, adPr, 500, QStringLiteral("ПР Нормир. расх. (Расходы на рекламу)")),
                           TMonth::Line({QStringLiteral("Н90.09"), {}, nu}, {QStringLiteral("Н99.01"), {QStringLiteral("P")}, nu}, 99000,
                                        QStringLiteral("НУ Прибыль")),
                           TMonth::Line({QStringLiteral("Н99.01"), {QStringLiteral("P")}, pr}, {QStringLiteral("Н90.09"), {}, pr}, 500,
                                        QStringLiteral("ПР Убыток"))})
                  .join('\n')
                  .toStdString());
    ASSERT_TRUE(tFormsFixture::Press(form, "ctBitBtnPost"));
    if (form)
        delete form.data();

    // The month's totals as the next close reads them.
    auto next = m.CloseDocument({2024, 3, 31});
    TMonthCloseHRBU engine;
    QString error;
    ASSERT_TRUE(engine.Prepare(next.get(), &error)) << error.toStdString();
    auto value = [&](const char* indicator, const char* code, const QString& kind) {
        return engine.Totals->ValueByIndicator(QString::fromUtf8(indicator), {QString::fromUtf8(code)}, {}, false, 0, kind);
    };
    for (const QString& kind : {nu, pr})
        EXPECT_EQ(value("ОБКТ-ОБ", "Н90", kind), 0.0) << kind.toStdString();
    EXPECT_EQ(value("ОБДТ-ОБ", "Н44.01", nu), 500.0);
    EXPECT_EQ(value("ОБДТ-ОБ", "Н44.01", pr), -500.0);
    EXPECT_EQ(value("ОБКТ", "Н99.01", nu), 99000.0);
}

namespace {

// What a user may get wrong, and what the form does then.
struct TBadInput
{
    const char* Name;
    bool Entity;             // the document has the legal entity
    const char* Date;        // typed date, empty: none
    const char* Operation;   // the business operation's name
    QList<int> Answers;      // to the questions of each "Заполнить" press
    int Presses;             // "Заполнить" pressed this many times
    QStringList Asked;       // every question and message, in order
    int Rows;                // profit rows afterwards
    bool ListShown = true;
};

}  // namespace

class MonthCloseFormFb : public MonthCloseForm<TDocumentsSuite<false>>
{
};

TEST_F(MonthCloseFormFb, BadInputAsTheUserMeetsIt)
{
    const QString make = QStringLiteral("Сформировать табличную часть документа?"), clear = QStringLiteral("Очистить табличную часть?");
    const QList<TBadInput> cases = {
        {"no legal entity", false, "31.03.2024", "Закрытие месяца", {IDOK}, 1,
         {QStringLiteral("В документе не указано юридическое лицо: закрывать месяц не для кого.")}, 0},
        {"no date", true, "", "Закрытие месяца", {IDOK}, 1,
         {QStringLiteral("В документе не указана дата: месяц закрытия не определен.")}, 0},
        {"operation is no close", true, "31.03.2024", "Прочее", {}, 0, {}, 0, false},
        {"not wanted", true, "31.03.2024", "Закрытие месяца", {IDNO}, 1, {make}, 0},
        {"cancel on clearing", true, "31.03.2024", "Закрытие месяца", {IDYES, IDYES, IDCANCEL}, 2, {make, make, clear}, 1},
        {"twice appends", true, "31.03.2024", "Закрытие месяца", {IDYES, IDYES, IDNO}, 2, {make, make, clear}, 2},
        {"twice replaces", true, "31.03.2024", "Закрытие месяца", {IDYES, IDYES, IDYES}, 2, {make, make, clear}, 1},
    };
    auto& t = *this;
    for (const TBadInput& c : cases) {
        SCOPED_TRACE(c.Name);
        TMonth m(t.Host(), false);
        t.Sales(m);
        QPointer<TD1701DocForm> form =
            t.NewForm(c.Entity ? m.LegalEntity : 0, QString::fromUtf8(c.Date), QString::fromUtf8(c.Operation));
        ASSERT_TRUE(form);
        EXPECT_EQ(!form->ctCheckListBoxActions->isHidden(), c.ListShown);
        EXPECT_EQ(!form->ctBitBtnCountAm->isHidden(), c.ListShown);
        if (!c.ListShown) {
            delete form.data();
            continue;
        }
        t.Tick(form, {1});
        TScriptedMessageBoxes boxes;
        for (int a : c.Answers)
            boxes.Queue(a);
        for (int i = 0; i < c.Presses; ++i)
            EXPECT_TRUE(tFormsFixture::Press(form, "ctBitBtnCountAm"));
        QStringList asked;
        for (const auto& a : boxes.Asked())
            asked << a.Text;
        EXPECT_EQ(asked.join(QLatin1Char('|')).toStdString(), c.Asked.join(QLatin1Char('|')).toStdString());
        m.RememberItemOfKind(QStringLiteral("P"), QStringLiteral("ПРИБЫЛЬ_УБЫТОК_ОТ_ПРОДАЖ"));
        QStringList expected;
        for (int i = 0; i < c.Rows; ++i)
            expected << ProfitLine(40000);
        EXPECT_EQ(m.Rows(*form->Document).join(QLatin1Char('\n')).toStdString(), expected.join(QLatin1Char('\n')).toStdString());
        delete form.data();
    }
}

// A legal entity under the imputed-income tax with other expenses common to both activities: the
// factor panel is shown; a fill without a factor writes the month's share of that activity's
// revenue (20000 of 120000) back into the header, the button computes the same, and a factor typed
// by the user stands.
TEST_F(MonthCloseFormFb, EnvdFactorComputedWhenNoneAndTypedOneStands)
{
    TMonth m(Host(), true);
    Sales(m);
    const TSide source{QStringLiteral("83.09"), {}};
    m.Element(QStringLiteral("O2"), QStringLiteral("СПРАВОЧНИК.ПРОЧИЕ_ДОХОДЫ_И_РАСХОДЫ"), {{QStringLiteral("ENVDTYPE_"), QStringLiteral("2")}});
    ASSERT_TRUE(m.Post({2024, 3, 12}, {{source, {QStringLiteral("90.01.2"), {QStringLiteral("G")}}, 20000},
                                       {{QStringLiteral("91.02"), {QStringLiteral("O2")}}, source, 600}}));
    auto factorOf = [](TD1701DocForm* form) {
        return form->Document->Header->GetFieldValue(QStringLiteral("_ENVDFCTR_")).toString().trimmed();
    };
    {
        QPointer<TD1701DocForm> form = NewForm(m.LegalEntity, QStringLiteral("31.03.2024"), QStringLiteral("Закрытие месяца"));
        ASSERT_TRUE(form);
        EXPECT_FALSE(form->ctPanelENVDFactor->isHidden());
        Tick(form, {1, 2});
        EXPECT_EQ(Fill(form, {IDYES}), QStringList{QStringLiteral("Сформировать табличную часть документа?")});
        EXPECT_EQ(factorOf(form), QStringLiteral("0.166667"));
        tFormsFixture::Type(form, "ctDBEditENVDFactor", QString());
        form->ApplicationEvents1Idle();
        ASSERT_TRUE(tFormsFixture::Press(form, "ctDnButtonENVDFactor"));
        EXPECT_EQ(factorOf(form), QStringLiteral("0.166667"));
        delete form.data();
    }
    QPointer<TD1701DocForm> form = NewForm(m.LegalEntity, QStringLiteral("31.03.2024"), QStringLiteral("Закрытие месяца"));
    ASSERT_TRUE(form);
    tFormsFixture::Type(form, "ctDBEditENVDFactor", QStringLiteral("0.25"));
    Tick(form, {1, 2});
    EXPECT_EQ(Fill(form, {IDYES}), QStringList{QStringLiteral("Сформировать табличную часть документа?")});
    EXPECT_EQ(factorOf(form), QStringLiteral("0.25"));
}

// A factor out of 0..1 typed into the header: the step that applies it fails, the fill says so
// naming the step, the rows are as before "Заполнить", the grid and the commands come back and
// the typed factor stays.
TEST_F(MonthCloseFormFb, FailingStepLeavesTheDocumentAsBefore)
{
    TMonth m(Host(), true);
    Sales(m);
    const TSide source{QStringLiteral("83.09"), {}};
    m.Element(QStringLiteral("O2"), QStringLiteral("СПРАВОЧНИК.ПРОЧИЕ_ДОХОДЫ_И_РАСХОДЫ"), {{QStringLiteral("ENVDTYPE_"), QStringLiteral("2")}});
    ASSERT_TRUE(m.Post({2024, 3, 12}, {{{QStringLiteral("91.02"), {QStringLiteral("O2")}}, source, 600}}));
    QPointer<TD1701DocForm> form = NewForm(m.LegalEntity, QStringLiteral("31.03.2024"), QStringLiteral("Закрытие месяца"));
    ASSERT_TRUE(form);
    tFormsFixture::Type(form, "ctDBEditENVDFactor", QStringLiteral("1.5"));
    Tick(form, {1, 2});
    const QStringList asked = Fill(form, {IDYES, IDOK});
    ASSERT_EQ(asked.size(), 2) << asked.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(asked[1].contains(QStringLiteral("БУ Закрытие счета 91"))) << asked[1].toStdString();
    EXPECT_TRUE(asked[1].contains(QStringLiteral("от 0 до 1"))) << asked[1].toStdString();
    EXPECT_TRUE(m.Rows(*form->Document).isEmpty()) << m.Rows(*form->Document).join(QLatin1Char('\n')).toStdString();
    form->ApplicationEvents1Idle();
    EXPECT_TRUE(form->ctDBGrid->isEnabled());
    EXPECT_TRUE(form->cmdFillDocument->isEnabled());
    EXPECT_TRUE(form->CanClose);
    EXPECT_EQ(form->Document->Header->GetFieldValue(QStringLiteral("_ENVDFCTR_")).toString().trimmed(), QStringLiteral("1.5"));
}

namespace {

// The engine maker of the form for the life of the object.
class TEngineMakerForAWhile
{
public:
    explicit TEngineMakerForAWhile(TD1701DocForm::TEngineMaker maker) : FPrevious(TD1701DocForm::EngineMaker())
    {
        TD1701DocForm::EngineMaker() = std::move(maker);
    }
    ~TEngineMakerForAWhile() { TD1701DocForm::EngineMaker() = FPrevious; }

private:
    TD1701DocForm::TEngineMaker FPrevious;
};

// The captions of the list, one "|" between two.
std::string Captions(const QListWidget* list)
{
    QStringList captions;
    for (int i = 0; i < list->count(); ++i)
        captions << list->item(i)->text();
    return captions.join(QLatin1Char('|')).toStdString();
}

}  // namespace

// The legal entity chosen in the header and left: one on the simplified tax system takes the
// thirteen steps of its own close ("Закрытие счета 44" third), the ticks kept as list positions
// and the steps ticked for the former regime dropped; back on the general regime the seventeen
// steps come back unticked. A regime without a close of its own shows an empty list that cannot be
// filled, with a line that says why.
TEST_F(MonthCloseFormFb, TheStepsFollowTheTaxRegimeOfTheLegalEntity)
{
    static int run = 0;
    ++run;
    auto entity = [&](const QString& name, bool simplified) {
        return Host().AddRow(QStringLiteral("СПРАВОЧНИК.ЮРЛИЦА"),
                             {{QStringLiteral("CODE_"), QStringLiteral("РЖ%1%2").arg(run).arg(simplified ? 1 : 0)},
                              {QStringLiteral("DESCR_"), name},
                              {QStringLiteral("ELEMENT_"), QStringLiteral("1")},
                              {QStringLiteral("ISRNOUSN_"), simplified ? QStringLiteral("1") : QStringLiteral("0")}});
    };
    const int generalId = entity(QStringLiteral("Общий режим %1").arg(run), false);
    const int simplifiedId = entity(QStringLiteral("Упрощенка %1").arg(run), true);
    ASSERT_GT(generalId, 0);
    ASSERT_GT(simplifiedId, 0);
    auto header = [](TD1701DocForm* form) {
        return form->Document->Header->GetFieldValue(QStringLiteral("_ACTIONS_")).toString().trimmed();
    };
    // The legal entity the frame writes into the journal record, then the frame left, as the user does.
    auto choose = [](TD1701DocForm* form, int entity) {
        SetValue(form->Document->JournalRecord, "_IDURL_", cds::Value(entity));
        QFocusEvent leave(QEvent::FocusOut);
        QApplication::sendEvent(form->ctRefChoiceFrameURL->ctDBEdit, &leave);
        form->ApplicationEvents1Idle();
    };

    QPointer<TD1701DocForm> form = NewForm(generalId, QStringLiteral("31.03.2024"), QStringLiteral("Закрытие месяца"));
    ASSERT_TRUE(form);
    QListWidget* list = form->ctCheckListBoxActions;
    ASSERT_EQ(list->count(), 17);
    Tick(form, {1});
    EXPECT_EQ(header(form), QStringLiteral("[1]"));
    EXPECT_TRUE(form->ctLabelNoSteps->isHidden());

    choose(form, simplifiedId);
    ASSERT_EQ(RefIdOf(form->Document->JournalValue(QStringLiteral("_IDURL_"))), simplifiedId);
    EXPECT_TRUE(form->IsUsn);
    EXPECT_EQ(Captions(list),
              "Списание ТЗР на приобретение материалов|Списание расходов будущих периодов|Закрытие счета 44|"
              "Признание затрат по материалам и товарам|Формирование финансовых результатов (сч. 90) |"
              "Формирование финансовых результатов (сч. 91) |Признание расходов на приобретение ОС и НМА|"
              "Распределение расходов|Реформация баланса|Признание затрат по материалам и товарам (старый алгоритм)|"
              "Закрытие сальдо по счетам У07.01 и У07.03 (на конец периода)|"
              "Формирование сальдо по счетам У07.01 и У07.03 (на начало периода)|Формирование сальдо по счету У07.02");
    EXPECT_EQ(form->Engine->KindKey, QStringLiteral("ЗАКРЫТИЕ_МЕСЯЦА_УСН"));
    EXPECT_EQ(form->Engine->objectName(), QStringLiteral("MCUSN"));
    EXPECT_TRUE(header(form).isEmpty()) << header(form).toStdString();
    for (int i = 0; i < list->count(); ++i)
        EXPECT_EQ(list->item(i)->checkState(), Qt::Unchecked) << i;
    EXPECT_TRUE(list->isEnabled());
    EXPECT_TRUE(form->ctLabelNoSteps->isHidden());
    EXPECT_TRUE(form->cmdFillDocument->isEnabled());
    // The ticks are kept by their place in the list.
    Tick(form, {10, 1, 7});
    EXPECT_EQ(header(form), QStringLiteral("[1][7][10]"));
    // The two rules of recognising materials and goods costs: ticking one unticks the other, and
    // the status line says so.
    QStringList status;
    Host().StatusPanelHook = [&status](int panel, const QString& text) {
        if (panel == 1)
            status << text;
    };
    Tick(form, {3});
    Tick(form, {9});
    Host().StatusPanelHook = nullptr;
    EXPECT_EQ(list->item(3)->checkState(), Qt::Unchecked);
    EXPECT_EQ(list->item(9)->checkState(), Qt::Checked);
    EXPECT_EQ(header(form), QStringLiteral("[1][7][9][10]"));
    EXPECT_EQ(status, QStringList{QStringLiteral("Шаг \"Признание затрат по материалам и товарам\" снят: он признает те же расходы, "
                                                 "что и шаг \"Признание затрат по материалам и товарам (старый алгоритм)\".")});

    choose(form, generalId);
    EXPECT_FALSE(form->IsUsn);
    ASSERT_EQ(list->count(), 17);
    EXPECT_EQ(list->item(0)->text(), QStringLiteral("БУ Закрытие счета 97"));
    for (int i = 0; i < 17; ++i)
        EXPECT_EQ(list->item(i)->checkState(), Qt::Unchecked) << i;
    EXPECT_TRUE(header(form).isEmpty()) << header(form).toStdString();
    EXPECT_TRUE(list->isEnabled());
    EXPECT_TRUE(form->ctLabelNoSteps->isHidden());
    EXPECT_TRUE(form->cmdFillDocument->isEnabled());
    delete form.data();

    // A regime without a close of its own.
    TEngineMakerForAWhile maker([previous = TD1701DocForm::EngineMaker()](bool usn) -> std::unique_ptr<TCustomMonthClose> {
        if (usn)
            return nullptr;
        return previous(usn);
    });
    form = NewForm(generalId, QStringLiteral("31.03.2024"), QStringLiteral("Закрытие месяца"));
    ASSERT_TRUE(form);
    Tick(form, {0, 3});
    choose(form, simplifiedId);
    list = form->ctCheckListBoxActions;
    EXPECT_EQ(Captions(list), "") << "no step of the general regime is offered";
    EXPECT_FALSE(list->isHidden());
    EXPECT_FALSE(list->isEnabled());
    EXPECT_TRUE(header(form).isEmpty()) << header(form).toStdString();
    EXPECT_FALSE(form->ctLabelNoSteps->isHidden());
    EXPECT_TRUE(form->ctLabelNoSteps->text().contains(QStringLiteral("упрощенной системе налогообложения")))
        << form->ctLabelNoSteps->text().toStdString();
    EXPECT_FALSE(form->cmdFillDocument->isEnabled());
    EXPECT_FALSE(tFormsFixture::Press(form, "ctBitBtnCountAm"));
    EXPECT_TRUE(form->Document->Rows->RecordCount() == 0);
}

// A December of an organisation on the simplified system ("income less expenses") closed from the
// form: the deferred expense's month written off and recognised against the receipts on У07.03,
// then the memo balances closed; "Провести" makes an entry of each row, the one-sided ones of the
// memo accounts included.
TYPED_TEST(MonthCloseForm, SimplifiedTaxCloseFillsAndPostsTheMemoEntries)
{
    TMonth m(this->Host(), false, {{QStringLiteral("ISRNOUSN_"), QStringLiteral("1")}, {QStringLiteral("USNTYPE_"), QStringLiteral("1")}});
    m.Element(QStringLiteral("K"), QStringLiteral("СПРАВОЧНИК.КОНТРАГЕНТЫ"), {{QStringLiteral("CODE_"), QStringLiteral("УФ-К")}});
    m.Element(QStringLiteral("D"), QStringLiteral("СПРАВОЧНИК.ДОГОВОРЫ"), {{QStringLiteral("CODE_"), QStringLiteral("УФ-Д")}});
    m.Element(QStringLiteral("O"), QStringLiteral("СПРАВОЧНИК.ПРОЧИЕ_ДОХОДЫ_И_РАСХОДЫ"), {{QStringLiteral("ENVDTYPE_"), QStringLiteral("0")}});
    m.Element(QStringLiteral("R"), QStringLiteral("СПРАВОЧНИК.РАСХОДЫ_БУД_ПЕРИОДОВ"),
              {{QStringLiteral("SPR_"), QStringLiteral("3")}, {QStringLiteral("SPISBDATE_"), QDate(2024, 1, 1)},
               {QStringLiteral("SPISEDATE_"), QDate(2024, 12, 31)}, {QStringLiteral("SUMRASH_"), 1200.0},
               {QStringLiteral("IDACCBU_"), AccountIdByCode(QStringLiteral(" 91.02"))}, {QStringLiteral("IDANL1BU_"), m.Id(QStringLiteral("O"))}});
    const QStringList kd = {QStringLiteral("K"), QStringLiteral("D")};
    ASSERT_TRUE(m.Post({2024, 1, 10}, {{{QStringLiteral("97.31"), {QStringLiteral("R"), QStringLiteral("K"), QStringLiteral("D")}},
                                        {QStringLiteral("60.01"), kd}, 1200, QStringLiteral("ПН")}}));
    ASSERT_TRUE(m.Post({2024, 12, 5}, {{{}, {QStringLiteral("У07.01"), kd}, 300}}));

    QPointer<TD1701DocForm> form = this->NewForm(m.LegalEntity, QStringLiteral("31.12.2024"), QStringLiteral("Закрытие месяца"));
    ASSERT_TRUE(form);
    ASSERT_EQ(form->ctCheckListBoxActions->count(), 13);
    this->Tick(form, {10, 1});
    EXPECT_EQ(form->Document->Header->GetFieldValue(QStringLiteral("_ACTIONS_")).toString().trimmed(), QStringLiteral("[1][10]"));
    EXPECT_EQ(this->Fill(form, {IDYES}), QStringList{QStringLiteral("Сформировать табличную часть документа?")});
    const QString rpb = QStringLiteral("РПБ с 01.12.2024 по 31.12.2024");
    // The recognition keeps the kind of the expense's group on the memo account.
    const QString pn = QStringLiteral("ПН");
    EXPECT_EQ(m.Rows(*form->Document).join('\n').toStdString(),
              QStringList({TMonth::Line({QStringLiteral("91.02"), {QStringLiteral("O")}},
                                        {QStringLiteral("97.31"), {QStringLiteral("R"), QStringLiteral("K"), QStringLiteral("D")}, pn}, 100, rpb),
                           TMonth::Line({QStringLiteral("-"), {}}, {QStringLiteral("У07.03"), kd, pn}, 100, rpb),
                           TMonth::Line({QStringLiteral("У07.01"), kd}, {QStringLiteral("-"), {}}, 300, QStringLiteral("Закрытие счета У07.01")),
                           TMonth::Line({QStringLiteral("У07.03"), kd, pn}, {QStringLiteral("-"), {}}, 100, QStringLiteral("Закрытие счета У07.03"))})
                  .join('\n')
                  .toStdString());

    ASSERT_TRUE(tFormsFixture::Press(form, "ctBitBtnPost"));
    const int id = RefIdOf(form->Document->JournalValue(QStringLiteral("_ID_")));
    ASSERT_GT(id, 0);
    auto acc = [](const char* code) { return AccountIdByCode(QString::fromUtf8(code)); };
    QStringList entries = {QStringLiteral("%1>%2:100.00:P").arg(acc(" 91.02")).arg(acc(" 97.31")),
                           QStringLiteral("0>%1:100.00:P").arg(acc("У07.03")), QStringLiteral("%1>0:300.00:P").arg(acc("У07.01")),
                           QStringLiteral("%1>0:100.00:P").arg(acc("У07.03"))};
    entries.sort();
    EXPECT_EQ(EntriesText(id).toStdString(), entries.join(QLatin1Char(' ')).toStdString());
}

namespace tMonthCloseUSNQuarter {

QString L(const char* dt, const QStringList& dtAnl, const char* ct, const QStringList& ctAnl, double sum, const QString& text)
{
    return TMonth::Line({QString::fromUtf8(dt), dtAnl}, {QString::fromUtf8(ct), ctAnl}, sum, text);
}

QStringList Labels(const char* labels)
{
    return QString::fromUtf8(labels).split(QLatin1Char(' '), Qt::SkipEmptyParts);
}

template <typename T>
class MonthCloseUSNQuarter : public MonthCloseForm<T>
{
protected:
    // The quarter's documents, references and register cards of the legal entity.
    void Quarter(TMonth& m)
    {
        const QString p = QString::number(m.LegalEntity);
        auto element = [&](const char* label, const char* book, QVariantMap values = {}) {
            values.insert(QStringLiteral("CODE_"), QStringLiteral("Q%1-").arg(p) + QString::fromUtf8(label));
            return m.Element(QString::fromUtf8(label), QString::fromUtf8(book), values);
        };
        for (const char* k : {"K1", "K2", "K3", "K4", "K5", "K6", "T", "S", "KF"})
            element(k, "СПРАВОЧНИК.КОНТРАГЕНТЫ");
        for (const char* d : {"D1", "D2", "D3", "D4", "D5", "D6", "DS", "DF"})
            element(d, "СПРАВОЧНИК.ДОГОВОРЫ");
        element("DT", "СПРАВОЧНИК.ДОГОВОРЫ", {{QStringLiteral("IDKAGPOST_"), m.Id(QStringLiteral("S"))},
                                            {QStringLiteral("IDDOGPOST_"), m.Id(QStringLiteral("DS"))}});
        element("G", "СПРАВОЧНИК.НОМЕНКЛАТУРА");
        element("M", "СПРАВОЧНИК.МАТЕРИАЛЫ");
        element("PD", "СПРАВОЧНИК.ПОДРАЗДЕЛЕНИЯ");
        element("C", "СПРАВОЧНИК.СЗ_ПРОИЗВОДСТВО");
        element("Z", "СПРАВОЧНИК.СЗ_РАСХ_НА_ПРОДАЖУ");
        for (int t = 0; t < 3; ++t)
            element(QStringLiteral("O%1").arg(t).toLatin1().constData(), "СПРАВОЧНИК.ПРОЧИЕ_ДОХОДЫ_И_РАСХОДЫ",
                    {{QStringLiteral("ENVDTYPE_"), QString::number(t)}});
        element("R1", "СПРАВОЧНИК.РАСХОДЫ_БУД_ПЕРИОДОВ",
                {{QStringLiteral("SPR_"), QStringLiteral("3")}, {QStringLiteral("SPISBDATE_"), QDate(2024, 1, 1)},
                 {QStringLiteral("SPISEDATE_"), QDate(2024, 12, 31)}, {QStringLiteral("SUMRASH_"), 1200.0},
                 {QStringLiteral("IDACCBU_"), AccountIdByCode(QStringLiteral(" 91.02"))}, {QStringLiteral("IDANL1BU_"), m.Id(QStringLiteral("O0"))}});
        for (const char* asset : {"F1", "N1"})
            element(asset, "СПРАВОЧНИК.ОС", {{QStringLiteral("NAMSPOSOB_"), QStringLiteral("1")}, {QStringLiteral("SROKPI_"), 60}});
        auto on = [](const char* code, const char* labels = "") { return TSide{QString::fromUtf8(code), Labels(labels)}; };
        const TSide none, source = on("83.09");
        const QString pn = QStringLiteral("ПН");
        // January: K1 paid before its goods come; the deferred expense R1 of K6, received and paid;
        // goods for sale; the first instalment of the intangible asset N1.
        ASSERT_TRUE(m.Post({2024, 1, 10}, {{none, on("У07.01", "K1 D1"), 3000},
                                           {on("97.31", "R1 K6 D6"), on("60.01", "K6 D6"), 1200, pn},
                                           {on("У07.03", "K6 D6"), none, 1200}}));
        ASSERT_TRUE(m.Post({2024, 1, 15}, {{none, on("У07.01", "K6 D6"), 1200}}));
        ASSERT_TRUE(m.Post({2024, 1, 20}, {{on("41.01", "G"), on("60.01", "K4 D4"), 40000}}));
        ASSERT_TRUE(m.Post({2024, 1, 25}, {{on("У07.02", "KF DF N1"), none, 4000}}));
        // February: receipts of K1, K2 (with VAT) and K3; the first instalment of F1; the selling
        // costs of goods from K5, received and paid; procurement costs of M by the carrier T under
        // the contract DT (of the supplier S), received with VAT and paid.
        ASSERT_TRUE(m.Post({2024, 2, 5}, {{on("У07.03", "K1 D1"), none, 3000}}));
        ASSERT_TRUE(m.Post({2024, 2, 10}, {{on("У07.03", "K2 D2"), none, 2000},
                                           {on("НДС", "K2 D2"), none, 400},
                                           {on("У07.03", "K3 D3"), none, 1000},
                                           {on("У07.02", "KF DF F1"), none, 6000}}));
        ASSERT_TRUE(m.Post({2024, 2, 12}, {{on("44.03", "Z K5 D5"), on("60.01", "K5 D5"), 900, pn},
                                           {on("У07.03", "K5 D5"), none, 900},
                                           {none, on("У07.01", "K5 D5"), 900}}));
        ASSERT_TRUE(m.Post({2024, 2, 20}, {{on("10.12", "M T DT"), on("60.01", "T DT"), 1000, pn},
                                           {on("У07.03", "T DT"), none, 1000},
                                           {on("НДС", "T DT"), none, 200}}));
        ASSERT_TRUE(m.Post({2024, 2, 25}, {{none, on("У07.01", "T DT"), 1200}}));
        // March: the expenses of K1, K2 and K3 accepted; sales and other income and expenses of both
        // activities; expenses to share with the imputed-income activity; the second instalments;
        // K2 paid in full after its expense, K3 in part.
        ASSERT_TRUE(m.Post({2024, 3, 3}, {{none, on("У07.03", "K2 D2"), 2000, {}, pn}}));
        ASSERT_TRUE(m.Post({2024, 3, 5}, {{none, on("У07.03", "K1 D1"), 3000, {}, pn}}));
        ASSERT_TRUE(m.Post({2024, 3, 6}, {{none, on("У07.03", "K3 D3"), 1000, {}, pn}}));
        ASSERT_TRUE(m.Post({2024, 3, 10}, {{source, on("90.01.1", "G"), 50000},
                                           {on("90.02.1", "G"), on("41.01", "G"), 30000},
                                           {source, on("90.01.2", "G"), 10000},
                                           {on("90.02.2", "G"), on("41.01", "G"), 6000},
                                           {on("У07.02", "KF DF F1"), none, 6000}}));
        ASSERT_TRUE(m.Post({2024, 3, 12}, {{source, on("91.01", "O0"), 3000},
                                           {on("91.02", "O1"), source, 500},
                                           {source, on("91.01", "O2"), 1000},
                                           {on("91.02", "O2"), source, 200},
                                           {on("У02.03"), none, 500}}));
        ASSERT_TRUE(m.Post({2024, 3, 15}, {{on("У07.02", "KF DF N1"), none, 4000}}));
        ASSERT_TRUE(m.Post({2024, 3, 20}, {{none, on("У07.01", "K2 D2"), 2000}}));
        ASSERT_TRUE(m.Post({2024, 3, 21}, {{none, on("У07.01", "K3 D3"), 400}}));
        // The material M from S under DS: 100 at the quarter's start, 100 received in March, 50
        // issued to production and 30 to selling by an issue document.
        auto& host = this->Host();
        const int card = host.AddRow(QStringLiteral("РЕГИСТР.МАТЕРИАЛЫ"),
                                     {{QStringLiteral("IDURL_"), m.LegalEntity}, {QStringLiteral("IDNOM_"), m.Id(QStringLiteral("M"))},
                                      {QStringLiteral("IDKAGIN_"), m.Id(QStringLiteral("S"))}, {QStringLiteral("IDDOGIN_"), m.Id(QStringLiteral("DS"))},
                                      {QStringLiteral("VIDUCH_"), pn}, {QStringLiteral("BCOL_"), 100.0}});
        ASSERT_GT(card, 0);
        const int operation = host.AddRow(QStringLiteral("СПРАВОЧНИК.ОПЕРАЦИИ"),
                                          {{QStringLiteral("OWNER_"), host.KindId(QStringLiteral("ВЫБЫТИЕ_МПЗ"))},
                                           {QStringLiteral("DESCR_"), QStringLiteral("Списание материалов")},
                                           {QStringLiteral("ELEMENT_"), QStringLiteral("1")}});
        const int issue = 800000 + m.LegalEntity;
        auto row = [&](const char* account, const QList<int>& analytics) {
            QVariantMap values = {{QStringLiteral("CONNECT_"), issue},
                                  {QStringLiteral("IDACCKS_"), AccountIdByCode(QLatin1Char(' ') + QString::fromUtf8(account))}};
            for (int i = 0; i < analytics.size(); ++i)
                values.insert(QStringLiteral("IDANL%1KS_").arg(i + 1), analytics.at(i));
            return host.AddRow(QStringLiteral("ДОК.ТАБЛИЦА.ВЫБЫТИЕ_МПЗ"), values);
        };
        const int production = row("20", {m.Id(QStringLiteral("PD")), m.Id(QStringLiteral("C"))});
        const int selling = row("44.01", {m.Id(QStringLiteral("PD"))});
        for (const auto& [date, in, out, documentRow] :
             {std::tuple{QDate(2024, 3, 2), 100.0, 0.0, 0}, std::tuple{QDate(2024, 3, 10), 0.0, 50.0, production},
              std::tuple{QDate(2024, 3, 12), 0.0, 30.0, selling}})
            EXPECT_GT(host.AddRow(QStringLiteral("РЕГИСТР.МАТЕРИАЛЫ_ОБОРОТЫ"),
                                  {{QStringLiteral("CONNECT_"), card}, {QStringLiteral("DOCDATE_"), date},
                                   {QStringLiteral("DEBCOL_"), in}, {QStringLiteral("CREDCOL_"), out},
                                   {QStringLiteral("ISCREDIT_"), out > 0 ? QStringLiteral("1") : QStringLiteral("0")},
                                   {QStringLiteral("IDDOC_"), issue}, {QStringLiteral("IDHOPER_"), operation},
                                   {QStringLiteral("IDDOCITEM_"), documentRow}}),
                      0);
        // The fixed asset F1 in service since 20 January and the intangible asset N1 since
        // 1 February, both of KF under DF, written off by a method of their own, five years.
        for (const auto& [label, account, service] :
             {std::tuple{"F1", " 01.01", QDate(2024, 1, 20)}, std::tuple{"N1", " 04.01", QDate(2024, 2, 1)}}) {
            const int item = m.Id(QString::fromLatin1(label));
            const QVariantMap state = {{QStringLiteral("IDURL_"), m.LegalEntity},     {QStringLiteral("IDNOM_"), item},
                                       {QStringLiteral("IDACC_"), AccountIdByCode(QString::fromLatin1(account))},
                                       {QStringLiteral("SROKPI_"), 60},                {QStringLiteral("DOCDATE0_"), service},
                                       {QStringLiteral("DOCDATE1_"), service},        {QStringLiteral("IDKAGIN_"), m.Id(QStringLiteral("KF"))},
                                       {QStringLiteral("IDDOGIN_"), m.Id(QStringLiteral("DF"))}};
            QVariantMap cardRow = state;
            cardRow.insert(QStringLiteral("SHOTDESCR_"), QString::fromLatin1(label));
            const int asset = host.AddRow(QStringLiteral("РЕГИСТР.ОС"), cardRow);
            ASSERT_GT(asset, 0);
            QVariantMap history = state;
            history.insert(QStringLiteral("CONNECT_"), asset);
            history.insert(QStringLiteral("DOCDATE_"), service);
            EXPECT_GT(host.AddRow(QStringLiteral("РЕГИСТР.ОС_ОБОРОТЫ"), history), 0);
        }
        m.RememberItemOfKind(QStringLiteral("PR"), QStringLiteral("ПРИБЫЛЬ_УБЫТОК_ОТ_ПРОДАЖ"));
        m.RememberItemOfKind(QStringLiteral("LS"), QStringLiteral("САЛЬДО_ПД_И_ПР"));
    }

    // The March close in its form: steps 1 to 8 ticked, the factor of the imputed-income activity
    // 0.2 typed, "Заполнить" answered Yes.
    QPointer<TD1701DocForm> FillMarch(TMonth& m)
    {
        QPointer<TD1701DocForm> form = this->NewForm(m.LegalEntity, QStringLiteral("31.03.2024"), QStringLiteral("Закрытие месяца"));
        if (!form)
            return form;
        SetValue(form->Document->Header, "_ENVDFCTR_", cds::Value(QStringLiteral("0.2")));
        this->Tick(form, {0, 1, 2, 3, 4, 5, 6, 7});
        EXPECT_EQ(this->Fill(form, {IDYES}), QStringList{QStringLiteral("Сформировать табличную часть документа?")});
        return form;
    }

    // The rows of each step of the March close, worked out by hand.
    struct TStepRows
    {
        QStringList Procurement, Deferred, DeferredRecognised, Account44, Recognition, Sales, Other, Assets, Distribution;
    };
    static TStepRows Expected()
    {
        TStepRows r;
        const QString tzr = QStringLiteral("Закрытие счетов ТЗР");
        const QStringList mtd = Labels("M T DT"), td = Labels("T DT");
        // 10.12: Q = 100 + 100; 50 / 200 and 30 / 200 of 1000.00. The 150.00 gone to selling is
        // outside production: corrected on the memo accounts, and its VAT share taken off in
        // proportion to what waits on У07.03 (1000 - 250 - 150 = 600): 150 × 200 / 600.
        r.Procurement = {L("20", Labels("PD C"), "10.12", mtd, 250, tzr),
                         L("44.01", Labels("PD"), "10.12", mtd, 150, tzr),
                         L("-", {}, "У07.03", td, 250, tzr),
                         L("У07.01", td, "-", {}, -150, QStringLiteral("Корректировка задолженности ТЗР")),
                         L("У07.03", td, "-", {}, -150, QStringLiteral("Корректировка остатков ТЗР")),
                         L("НДС", td, "-", {}, -50, QStringLiteral("Корректировка входного НДС ТЗР"))};
        // 97.31: March's 100.00 of 1200.00 spread over the year, recognised against K6's receipt.
        const QString rpb = QStringLiteral("РПБ с 01.03.2024 по 31.03.2024");
        r.Deferred = {L("91.02", Labels("O0"), "97.31", Labels("R1 K6 D6"), 100, rpb)};
        r.DeferredRecognised = {L("-", {}, "У07.03", Labels("K6 D6"), 100, rpb)};
        // 44.03: 900.00 less its part for the goods left, 900 × 4000 / (36000 + 4000) = 90.00; the
        // 810.00 shared by the goods sold, 30000 and 6000.
        const QString goods = QStringLiteral("Закрытие счетов товарных расходов");
        r.Account44 = {L("90.02.1", Labels("G"), "44.03", Labels("Z K5 D5"), 675, goods), L("-", {}, "У07.03", Labels("K5 D5"), 675, goods),
                       L("90.02.2", Labels("G"), "44.03", Labels("Z K5 D5"), 135, goods), L("-", {}, "У07.03", Labels("K5 D5"), 135, goods)};
        // Received and paid: K1 3000.00 (paid before), K2 2000.00 with its 400.00 VAT (paid
        // after), K3 the 400.00 paid of 1000.00; then this close's own expenses: the carrier's
        // 250.00 with 250 / 1000 of the VAT left (150.00), R1's 100.00 and the 810.00 of 44.03.
        const QString off = QStringLiteral("Закрыто сальдо по списанию"), paid = QStringLiteral("Закрыто сальдо по оплате"),
                      materials = QStringLiteral("Признан расход по МПЗ (Номенклатуре)");
        auto matched = [&](const char* labels, double sum, const QString& text) {
            return QStringList{L("У07.03", Labels(labels), "У07.03", Labels(labels), sum, off), L("У07.01", Labels(labels), "-", {}, sum, paid),
                               L("У02.02", {}, "-", {}, sum, text)};
        };
        r.Recognition = matched("K1 D1", 3000, materials) + matched("K2 D2", 2000, materials)
                        + QStringList{L("-", {}, "НДС", Labels("K2 D2"), 400, materials + QStringLiteral(" НДС"))}
                        + matched("K3 D3", 400, materials) + matched("T DT", 250, QStringLiteral("Признан расход по ТЗР"))
                        + QStringList{L("-", {}, "НДС", td, 37.5, QStringLiteral("Признан расход по ТЗР НДС"))}
                        + matched("K6 D6", 100, rpb) + matched("K5 D5", 675, materials) + matched("K5 D5", 135, materials);
        r.Sales = {L("90.09", {}, "99.01.1", Labels("PR"), 50000, QStringLiteral("Прибыль (деят., не обл. ЕНВД)")),
                   L("90.09", {}, "99.01.2", Labels("PR"), 10000, QStringLiteral("Прибыль(деят., обл. ЕНВД)")),
                   L("99.01.1", Labels("PR"), "90.09", {}, 30675, QStringLiteral("Убыток(деят., не обл. ЕНВД)")),
                   L("99.01.2", Labels("PR"), "90.09", {}, 6135, QStringLiteral("Убыток(деят., обл. ЕНВД)"))};
        // 91: outside 3000 - 100 + 80 % of the common 800; under -500 + 20 % of it.
        r.Other = {L("91.09", {}, "99.01.1", Labels("LS"), 3540, QStringLiteral("Прибыль(деят., не обл. ЕНВД)")),
                   L("99.01.2", Labels("LS"), "91.09", {}, 340, QStringLiteral("Убыток(деят., обл. ЕНВД)"))};
        // Each instalment over the four quarters from its date or the service date.
        const QString part = QStringLiteral("Списана часть стоимости ОС");
        r.Assets = {L("У02.01", Labels("F1"), "-", {}, 1500, part), L("У02.01", Labels("F1"), "-", {}, 1500, part),
                    L("У02.04", Labels("N1"), "-", {}, 1000, part), L("У02.04", Labels("N1"), "-", {}, 1000, part)};
        r.Distribution = {L("У02.02", {}, "У02.03", {}, 400, QStringLiteral("Расходы по результатам распределения")),
                          L("-", {}, "У02.03", {}, 100, QStringLiteral("Расходы ЕНВД"))};
        return r;
    }

    // The postings of the legal entity on the memo and recognition accounts as hledger or ledger
    // sums them from the exported journal, by account, counterparty and contract (labels).
    std::map<QString, qint64> Balances(TMonth& m, const QString& engine, const QString& journal, QString* error)
    {
        tJournalBalances::TQuery q;
        q.Tag = QStringLiteral("entity");
        q.Value = QString::number(m.LegalEntity);
        std::map<QString, qint64> result;
        for (const auto& [account, kopecks] : tJournalBalances::Balances(engine, journal, q, error)) {
            QStringList levels = account.split(QLatin1Char(':'));
            if (!levels.value(0).startsWith(QStringLiteral("У0")) && levels.value(0) != QStringLiteral("НДС"))
                continue;
            // The levels are the analytics the account keeps: the counterparty, the contract and the
            // asset of the memo accounts, the asset of the recognised ones.
            const bool byAsset = levels.value(0).startsWith(QStringLiteral("У02"));
            for (int i = 1; i < levels.size(); ++i)
                levels[i] = Label(m, levels[i].toInt(), byAsset || i == 3 ? "F1 N1" : i == 1 ? "K1 K2 K3 K5 K6 T KF" : "D1 D2 D3 D5 D6 DT DF");
            result[levels.join(QLatin1Char(':'))] += kopecks;
        }
        return tJournalBalances::WithoutZeros(result);
    }
    // The label among the candidates of the element with the id.
    static QString Label(TMonth& m, int id, const char* candidates)
    {
        for (const QString& l : Labels(candidates))
            if (m.Id(l) == id)
                return l;
        return QString::number(id);
    }
};

TYPED_TEST_SUITE(MonthCloseUSNQuarter, Suites);

TYPED_TEST(MonthCloseUSNQuarter, AQuarterClosedFromTheFormPostsWhatHledgerCountsAndPrints)
{
    auto m = SimplifiedTaxEntity(this->Host(), "1", {2023, 1, 1});
    this->Quarter(*m);
    TMessages messages(this->Host());
    QPointer<TD1701DocForm> form = this->FillMarch(*m);
    ASSERT_TRUE(form);
    const auto r = this->Expected();
    const QStringList expected = r.Procurement + r.Deferred + r.DeferredRecognised + r.Account44 + r.Recognition + r.Sales + r.Other
                                 + r.Assets + r.Distribution;
    EXPECT_EQ(WithoutKinds(m->Rows(*form->Document)).join('\n').toStdString(), expected.join('\n').toStdString());
    EXPECT_TRUE(messages.Lines.isEmpty()) << messages.Lines.join('\n').toStdString();
    EXPECT_EQ(form->Document->JournalValue(QStringLiteral("_DOCDESCR_")).toString().trimmed(), QStringLiteral("Принимаемых расходов - 6 560.00"));
    // The window as the user sees it, for the record.
    if (!ScreenshotFolder().isEmpty() && std::is_same_v<TypeParam, TDocumentsSuite<false>>) {
        form->show();
        form->resize(1360, 760);
        // The header with the thirteen steps, then the rows the fill wrote.
        form->ctPageControl->setCurrentWidget(form->ctTabSheetHeader);
        EXPECT_TRUE(SaveScreenshot(form, QStringLiteral("close73-quarter-steps.png")));
        form->ctPageControl->setCurrentWidget(form->ctTabSheetGrid);
        EXPECT_TRUE(SaveScreenshot(form, QStringLiteral("close73-quarter-rows.png")));
    }

    ASSERT_TRUE(tFormsFixture::Press(form, "ctBitBtnPost"));
    const int id = RefIdOf(form->Document->JournalValue(QStringLiteral("_ID_")));
    ASSERT_GT(id, 0);
    delete form.data();

    // The posted entries as the totals tool exports them, the analytics as levels of the account.
    QTemporaryDir dir;
    const QString journal = dir.filePath(QStringLiteral("quarter.journal"));
    TLedgerJournalExport exporter;
    exporter.AnalyticsAsAccounts = true;
    ASSERT_TRUE(exporter.WriteFile(journal)) << exporter.Error.toStdString();
    // By hand: what stays paid and received and not yet recognised (of K5 the 90.00 of 44.03 kept
    // for the goods left), the VAT left, and what is recognised, at the quarter's end.
    const std::map<QString, qint64> byHand = {
        {QStringLiteral("НДС:T:DT"), 11250},          {QStringLiteral("У02.01:F1"), 300000},     {QStringLiteral("У02.02"), 696000},
        {QStringLiteral("У02.04:N1"), 200000},        {QStringLiteral("У07.01:K6:D6"), -110000}, {QStringLiteral("У07.01:T:DT"), -110000},
        {QStringLiteral("У07.01:K5:D5"), -9000},
        {QStringLiteral("У07.02:KF:DF:F1"), 1200000}, {QStringLiteral("У07.02:KF:DF:N1"), 800000},
        {QStringLiteral("У07.03:K5:D5"), 9000},       {QStringLiteral("У07.03:K6:D6"), 110000},  {QStringLiteral("У07.03:T:DT"), 60000},
    };
    auto text = [](const std::map<QString, qint64>& b) {
        QStringList lines;
        for (const auto& [account, kopecks] : b)
            lines << QStringLiteral("%1 %2").arg(account).arg(kopecks);
        return lines.join('\n').toStdString();
    };
    const bool compared = tJournalBalances::EachInstalled([&](const QString& engine) {
        QString error;
        const auto counted = this->Balances(*m, engine, journal, &error);
        EXPECT_TRUE(error.isEmpty()) << error.toStdString();
        EXPECT_EQ(text(counted), text(byHand)) << engine.toStdString();
    });
    if (!compared)
        ADD_FAILURE() << "neither hledger nor ledger is installed";

    // The printed expense calculation of the posted close: every counterparty of the month with
    // what was accepted.
    TDnF1BookEnvironment e;
    e.FormsDir = [] { return QStringLiteral(DN_SOURCE_DIR "/data/templates/"); };
    TDnF1BookEnvironmentScope scope(e);
    InstallDocumentPrinting();
    std::unique_ptr<TF1Book61> printed;
    const QString vts = dir.filePath(QStringLiteral("printed.vts"));
    const auto previous = TDocumentPrinting::SetShowHook([&](DnF1Book& book, const QString&) {
        book.WriteEx(vts, F1::FileVTS);
        printed = std::make_unique<TF1Book61>();
        int type = 0;
        printed->ReadEx(vts, type);
    });
    this->Host().ChooseValueHook = [](const QStringList&, const QString&, int) { return QStringLiteral("ЗАКРЫТИЕ_ПЕРИОДА"); };
    TPrintDocument entry;
    const bool shown = entry.Print(id, this->Host().KindId(QStringLiteral("ЗАКРЫТИЕ_ПЕРИОДА")), 0);
    TDocumentPrinting::SetShowHook(previous);
    this->Host().ChooseValueHook = nullptr;
    ASSERT_TRUE(shown);
    ASSERT_TRUE(printed);
    const QString pdf = dir.filePath(QStringLiteral("quarter.pdf"));
    ASSERT_TRUE(uSheetPrint::TSheetPrinter(*printed, 1).PrintToPdf(pdf));
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
        GTEST_SKIP() << "pdftotext is not installed";
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    ASSERT_TRUE(p.waitForFinished(60000));
    const QString words = QString::fromUtf8(p.readAllStandardOutput()).simplified();
    EXPECT_TRUE(words.contains(QStringLiteral("РАСЧЕТ РАСХОДОВ, ПРИНИМАЕМЫХ ПРИ УСН, за Март 2024 г."))) << words.toStdString();
    for (const char* code : {"K1", "K2", "K3", "K5", "K6", "T"})
        EXPECT_TRUE(words.contains(QStringLiteral("Q%1-%2").arg(m->LegalEntity).arg(QString::fromLatin1(code)))) << code;
    // The calculation leaves out the close's own entries: of the month's payments and expenses it
    // accepts K1's 3000.00, K2's 2000.00 and the 400.00 K3 paid; 600.00 of K3 waits.
    EXPECT_TRUE(words.contains(QStringLiteral("(Принято в расход - 400.00) ПН"))) << words.toStdString();
    EXPECT_TRUE(words.contains(QStringLiteral("Итого принято в расход 5400.00"))) << words.toStdString();
    EXPECT_TRUE(words.contains(QStringLiteral("Итого не принято 600.00"))) << words.toStdString();
}

// The object of taxation "income": the same quarter and ticks recognise nothing (no recognition on
// У07.03 of the deferred expense, no matching of step 4, no assets of step 7); what is not
// recognition is written as before.
TYPED_TEST(MonthCloseUSNQuarter, ForTheObjectIncomeTheRecognitionStepsWriteNothing)
{
    auto m = SimplifiedTaxEntity(this->Host(), "0", {2023, 1, 1});
    this->Quarter(*m);
    QPointer<TD1701DocForm> form = this->FillMarch(*m);
    ASSERT_TRUE(form);
    const auto r = this->Expected();
    const QStringList expected = r.Procurement + r.Deferred + r.Account44 + r.Sales + r.Other + r.Distribution;
    EXPECT_EQ(WithoutKinds(m->Rows(*form->Document)).join('\n').toStdString(), expected.join('\n').toStdString());
}

}  // namespace tMonthCloseUSNQuarter
