// The month-close document form offscreen, on embedded Firebird and on a dBASE folder: a new
// document shows the steps of the close, the ticked ones are kept in the header, "Заполнить" runs
// them over a month of posted entries and "Провести" posts the rows; opened again from "Журналы" ->
// "Регламентные документы" it keeps its steps and cannot be filled, and the journal unposts it.
// Then what a user may get wrong, as a table, the factor of the imputed-income activity, and the
// steps following the legal entity's tax regime.

#include "docforms/closing/uClosingFormsRegistration.h"
#include "docforms/closing/uD1701DocForm.h"

#include "tFormsFixture.h"
#include "tMonthCloseFixture.h"
#include "tPostingFixture.h"

#include "core/data/uDnDataSet.h"
#include "core/references/uAccount.h"
#include "core/references/uRefValues.h"
#include "core/util/uMessageBox.h"
#include "docforms/base/uFormDocumentFactory.h"
#include "engine/documents/uDocument.h"
#include "engine/documents/uJournalDoc.h"
#include "windows/journals/uJournalDocForm.h"
#include "windows/journals/uJournalsRegistration.h"
#include "shell/mdi/uDnDBGrid.h"
#include "windows/references/uRefChoiceFrame.h"

#include <QApplication>
#include <QFocusEvent>
#include <QLabel>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>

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
