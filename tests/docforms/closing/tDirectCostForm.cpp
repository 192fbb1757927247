// The work-in-progress and direct-cost forms offscreen, on embedded Firebird and on a dBASE folder:
// the month of the engine's tests; "Заполнить" of the work in progress, "Анализировать" of the
// direct costs with its linked panels and totals, "Заполнить" with its rows and re-costed receipts,
// and "Провести".

#include "docforms/closing/uClosingFormsRegistration.h"
#include "docforms/closing/uD0503DocForm.h"
#include "docforms/closing/uD0505DocForm.h"

#include "tDirectCostFixture.h"
#include "tClosingFormSuite.h"
#include "tFormsFixture.h"

#include "core/data/uDnDataSet.h"
#include "core/references/uRefValues.h"
#include "core/util/uMessageBox.h"
#include "docforms/base/uFormDocumentFactory.h"
#include "engine/closing/uDirectCostAnalysis.h"
#include "engine/documents/uDocument.h"
#include "shell/mdi/uDnDBGrid.h"
#include "windows/journals/uItogSumForm.h"
#include "windows/references/uAnalitFrame.h"
#include "tScreenshots.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QToolButton>

#include <gtest/gtest.h>

using tDirectCostFixture::TProduction;
using tDocumentFixture::SetValue;
using tDocumentFixture::TDocumentsSuite;

namespace {

// Every test on this fixture is compiled and run once for each type in Suites, so one body has to
// hold for both data stores. Expected texts and numbers must therefore not depend on the store.
template <typename T>
class DirectCostForm : public TClosingFormSuite<T>
{
public:
    // Opens an unsaved document of the given kind and leaves it with legal entity, number, date
    // and operation filled in. The accounts stay empty, so each test sets the ones its form needs.
    // The QPointer turns null when the form is destroyed.
    template <typename Form>
    static QPointer<Form> OpenNew(const QString& kind, TProduction& p, const char* number)
    {
        auto* doc = new TDocument(nullptr, kind, 0, true, false);
        // The list has to be taken before the form opens, because LastOf uses it to tell the new
        // window from those already there.
        const QWidgetList before = QApplication::topLevelWidgets();
        EXPECT_TRUE(OpenDocumentForm(doc, domNew));
        QPointer<Form> form = tFormsFixture::LastOf<Form>(before);
        // ASSERT macros cannot be used in a function that returns a value, so the null pointer
        // goes back and the caller's ASSERT_TRUE(form) ends the test.
        if (!form)
            return form;
        SetValue(form->Document->JournalRecord, "_IDURL_", cds::Value(p.M->LegalEntity));
        tFormsFixture::Type(form, "ctDBEditDocNum", QString::fromLatin1(number));
        tFormsFixture::Type(form, "ctDBEditDocDate", QStringLiteral("31.12.2024"));
        SetValue(form->Document->JournalRecord, "_IDHOPER_", cds::Value(p.Operation(kind)));
        return form;
    }

    // "Печать документа" of the form: the printed form's words (empty when pdftotext is missing);
    // the print asks nothing.
    QString PrintThroughTheForm(TCustomDocumentForm* form)
    {
        QString words;
        QTemporaryDir folder;
        // No answers are scripted, and the object must live through the print so that a question
        // raised meanwhile is recorded in Asked().
        TScriptedMessageBoxes none;
        const bool printed = PrintedWords(
            [form] {
                form->findChild<QAction*>(QStringLiteral("cmdPrintDocument"))->trigger();
                return true;
            },
            folder.path(), words);
        EXPECT_TRUE(printed) << "no printed form was shown";
        // The streamed part is evaluated only when the expectation fails, that is when Asked() has
        // an entry, so front() is not called on an empty list.
        EXPECT_TRUE(none.Asked().empty()) << none.Asked().front().Text.toStdString();
        return words;
    }
};

using Suites = ::testing::Types<TDocumentsSuite<false>, TDocumentsSuite<true>>;
TYPED_TEST_SUITE(DirectCostForm, Suites);

}  // namespace

TYPED_TEST(DirectCostForm, WorkInProgressFilledFromTheAccountAndEditedInTheSumColumnOnly)
{
    TProduction p(this->Host(), false);
    // The "template" keyword is required: the base class depends on the type parameter, and
    // without it the compiler would read the "<" as a comparison.
    QPointer<TD0503DocForm> form = this->template OpenNew<TD0503DocForm>(tDirectCostFixture::kWip, p, "1");
    ASSERT_TRUE(form);
    form->show();
    QApplication::processEvents();
    // isHidden() looks at the widget's own hidden state, so the check also holds for a widget
    // whose parent or tab page is not on screen.
    EXPECT_TRUE(form->ctAnalitFrameBS->isHidden());
    EXPECT_FALSE(form->ctPanelAccNP->isHidden());
    // Without its account the fill says so and writes nothing.
    QStringList asked = this->Press(form, "ctBitBtnCountAm", {IDYES, IDOK});
    // Two entries are needed for first() and last() to be different messages, the question and the
    // refusal; on an empty list both calls would be invalid.
    ASSERT_GE(asked.size(), 2);
    EXPECT_EQ(asked.first(), QStringLiteral("Сформировать табличную часть документа?"));
    EXPECT_EQ(asked.last(), QStringLiteral("Не указан счет незавершенного производства."));
    SetValue(form->Document->Header, "_IDACCNP_", cds::Value(TProduction::Acc("20")));
    asked = this->Press(form, "ctBitBtnCountAm", {IDYES});
    // One row per balance of account 20: 10200.00, 3000.00 and 700.00, the 13900.00 of the printed
    // total.
    EXPECT_EQ(form->Document->Rows->RecordCount(), 3) << asked.join('|').toStdString();
    EXPECT_EQ(form->Document->Rows->ChangeCount(), 0) << "written at once";
    // Only "Сумма" is edited in the grid.
    form->ApplicationEvents1Idle();
    // GridEditMode is worked out in the idle step from the selected column, so that step has to
    // run after each selection and before the check. Columns without a field are passed over.
    for (int i = 0; i < form->ctDBGrid->ColumnCount(); ++i) {
        form->ctDBGrid->SetSelectedIndex(i);
        form->ApplicationEvents1Idle();
        const cds::Field* f = form->ctDBGrid->SelectedField();
        if (f)
            EXPECT_EQ(form->Document->GridEditMode, f->FieldName() == QStringLiteral("SUM_")) << f->FieldName().toStdString();
    }
    form->Document->Rows->First();
    // Only the first row gets a sum, 10000.00 against its balance of 10200.00. The other two stay
    // without one, which is why the printed total in progress is also 10000.00.
    SetValue(form->Document->Rows, "_SUM_", cds::Value(10000.0));
    // An empty list means that posting raised no message; the journal flag is then checked
    // separately.
    EXPECT_EQ(this->Press(form, "ctBitBtnPost", {}), QStringList());
    EXPECT_EQ(form->Document->JournalValue(QStringLiteral("_ISPOST_")).toString().trimmed(), QStringLiteral("1"));
    // The engine looks the document up by legal entity and date, so this also proves that the
    // typed date equals kDate.
    EXPECT_EQ(TDirectCostAnalysis::PostedWorkInProgress(p.M->LegalEntity, tDirectCostFixture::kDate),
              RefIdOf(form->Document->JournalValue(QStringLiteral("_ID_"))));

    // "Печать документа": the account, every balance with its analytics and what stays in progress.
    const QString words = this->PrintThroughTheForm(form);
    // The skip leaves the test at once, so it stands after all checks that need no pdftotext. A
    // failure recorded earlier still counts.
    if (words.isEmpty())
        GTEST_SKIP() << "pdftotext is not installed";
    for (const char* text : {"НЕЗАВЕРШЕННОЕ ПРОИЗВОДСТВО № 1 на 31.12.2024", "Счет незавершенного производства 20 Основное производство",
                             "1 20 P1, Z1, KP 10200.00 10000.00", "20 P2, Z1, KP 3000.00", "20 P2, Z1, KW 700.00",
                             "Итого 13900.00 10000.00"})
        EXPECT_TRUE(words.contains(QString::fromUtf8(text))) << text << "\n" << words.toStdString();
}

TYPED_TEST(DirectCostForm, AnalyseLinkTotalsFillAndPost)
{
    TProduction p(this->Host());
    QPointer<TD0505DocForm> form = this->template OpenNew<TD0505DocForm>(tDirectCostFixture::kDirect, p, "2");
    ASSERT_TRUE(form);
    SetValue(form->Document->Header, "_IDACCBS_", cds::Value(TProduction::Acc("43")));
    SetValue(form->Document->Header, "_IDACCKS_", cds::Value(TProduction::Acc("20")));
    form->resize(1200, 700);
    form->show();
    QApplication::processEvents();
    // The boxes and the type write the header; the receipt's departments show with the first box.
    form->ApplicationEvents1Idle();
    // Hidden while the first box is off. The click alone is not enough: the idle step that follows
    // it shows the box.
    EXPECT_TRUE(form->ctDBCheckBoxIsDebPodr->isHidden());
    form->ctDBCheckBoxIsChkPodr->click();
    form->ApplicationEvents1Idle();
    EXPECT_FALSE(form->ctDBCheckBoxIsDebPodr->isHidden());
    EXPECT_EQ(form->Document->HeaderValue(QStringLiteral("_ISCHKPODR_")).toString().trimmed(), QStringLiteral("1"));
    form->findChild<QRadioButton*>(QStringLiteral("ctRadioKind2"))->click();
    EXPECT_EQ(form->Document->HeaderValue(QStringLiteral("_KIND_")).toInt(), 2);
    // The type goes back to 0 because the rest of the test relies on it: the printed form names it
    // "Продукция".
    form->findChild<QRadioButton*>(QStringLiteral("ctRadioKind0"))->click();
    EXPECT_EQ(form->Document->HeaderValue(QStringLiteral("_KIND_")).toInt(), 0);
    EXPECT_EQ(form->ctGroupBoxTRS->title(), QStringLiteral(" Таблица расчета себестоимости готовой продукции "));
    EXPECT_EQ(form->ctGroupBoxTSR->title(), QStringLiteral(" Таблица сумм к распределению "));

    const QStringList analyse = this->Press(form, "ctBitBtnAnalyse", {IDYES, IDYES});
    ASSERT_FALSE(analyse.isEmpty());
    EXPECT_EQ(analyse.first(), QStringLiteral("Проанализировать прямые расходы?"));
    ASSERT_EQ(form->Analysis->AmountTable()->RecordCount(), 3);
    // The products follow the chosen amounts row: P1 has A and B.
    form->ctDBGridOtherDop->setCurrentIndex(form->ctDBGridOtherDop->model()->index(1, 1));
    EXPECT_EQ(form->Analysis->ProductTable()->RecordCount(), 2);
    EXPECT_EQ(form->CountSumLines(false),
              (QStringList{"Сумма к распределению=200.00", "Количество=4.00", "Сумма распределения=200.00", "Сумма себестоимости=0.00"}));
    // "Общие итоги" counts every product and leaves the filter.
    EXPECT_EQ(form->CountSumLines(true).value(1), QStringLiteral("Количество=11.00"));
    // Checked again because the overall totals cover 11 pieces of four products, yet the grid must
    // still show just the two of the chosen row.
    EXPECT_EQ(form->Analysis->ProductTable()->RecordCount(), 2);

    // A picture of the page with the totals dialog beside it, where pictures are asked for.
    if (!ScreenshotFolder().isEmpty()) {
        form->ctPageControl->setCurrentWidget(form->ctTabSheetAnalyse);
        TItogSumForm totals;
        totals.setWindowTitle(QStringLiteral("Сумма по выборке"));
        totals.SetLines(form->CountSumLines(false));
        totals.resize(360, 200);
        EXPECT_TRUE(SaveScreenshot({form.data(), &totals}, QStringLiteral("wip75-direct-costs-analysis-%1.png").arg(this->Host().Kind)));
    }

    // Without dependent panels all products show and neither run can start.
    form->cmdLinkPanels->trigger();
    EXPECT_EQ(form->Analysis->ProductTable()->RecordCount(), 4);
    EXPECT_FALSE(form->cmdAnalyseZatrati->isEnabled());
    EXPECT_FALSE(form->cmdFillDocument->isEnabled());
    // The command is a toggle, so the second trigger restores the link; without it the fill
    // further down would stay disabled.
    form->cmdLinkPanels->trigger();
    EXPECT_TRUE(form->cmdFillDocument->isEnabled());

    // A row of an extra grid goes without a question.
    form->ctDBGridOtherDop->setFocus();
    {
        TScriptedMessageBoxes none;
        // Row 0 is chosen so that the P1 row with its 200.00 survives for the fill. The move also
        // changes the current row, which the deletion works on.
        form->ctDBGridOtherDop->setCurrentIndex(form->ctDBGridOtherDop->model()->index(0, 1));
        ASSERT_TRUE(form->DeleteExtraRow());
        EXPECT_EQ(form->Analysis->AmountRows().size(), 2);
    }

    const QStringList fill = this->Press(form, "ctBitBtnFillDocument", {IDYES, IDYES});
    ASSERT_FALSE(fill.isEmpty());
    EXPECT_EQ(fill.first(), QStringLiteral("Сформировать проводки документа?"));
    // The 200.00 of P1 is split 100.00 and 100.00, not by pieces, which would give 150.00 and
    // 50.00. C takes the whole 3000.00, and the fourth product gets no row.
    EXPECT_EQ(p.Rows(*form->Document),
              (QStringList{"Dt 43(A) Kt 20(P1,Z1,KP) 100.00 x3", "Dt 43(B) Kt 20(P1,Z1,KP) 100.00 x1",
                           "Dt 43(C) Kt 20(P2,Z1,KP) 3000.00 x5"}));
    // A's 100.00 over 3 pieces is 33.33 each, 99.99 together; the 33.34 on R2 takes up the missing
    // 0.01. value(5) yields an empty string when there are fewer rows, so the test fails instead
    // of crashing.
    EXPECT_EQ(p.ReceiptRows().value(5), QStringLiteral("R2:A=33.34/33.34"));

    EXPECT_EQ(this->Press(form, "ctBitBtnPost", {}), QStringList());
    EXPECT_EQ(form->Document->JournalValue(QStringLiteral("_ISPOST_")).toString().trimmed(), QStringLiteral("1"));
    const int id = RefIdOf(form->Document->JournalValue(QStringLiteral("_ID_")));
    // A second document object is loaded by id, so the counts come from what was written and not
    // from the form's own tables.
    TDocument stored(nullptr, tDirectCostFixture::kDirect, id);
    ASSERT_TRUE(stored.Loaded);
    // All four products are stored, including the one without a row, but only the two amounts rows
    // left after the deletion.
    EXPECT_EQ(stored.Extra1->RecordCount(), 4);
    EXPECT_EQ(stored.Extra2->RecordCount(), 2);

    // "Печать документа": the accounts, each product's line with its cost key, quantity, sum and
    // unit cost, and the totals.
    const QString words = this->PrintThroughTheForm(form);
    if (words.isEmpty())
        GTEST_SKIP() << "pdftotext is not installed";
    // Unit cost is sum by quantity: 100.00 / 3 = 33.33 and 3000.00 / 5 = 600.00. The totals are 3
    // + 1 + 5 = 9 pieces and 100.00 + 100.00 + 3000.00 = 3200.00.
    for (const char* text : {"РАСЧЕТ СЕБЕСТОИМОСТИ ПРОДУКЦИИ № 2 на 31.12.2024", "Тип Продукция",
                             "Счет выпуска (дебет) 43 Готовая продукция", "Счет затрат (кредит) 20 Основное производство",
                             "1 A P1, Z1, KP БУ 3 100.00 33.33", "2 B P1, Z1, KP БУ 1 100.00 100.00",
                             "3 C P2, Z1, KP БУ 5 3000.00 600.00", "Итого 9 3200.00"})
        EXPECT_TRUE(words.contains(QString::fromUtf8(text))) << text << "\n" << words.toStdString();
}
