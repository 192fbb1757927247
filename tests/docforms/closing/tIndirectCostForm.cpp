// The indirect-cost allocation form offscreen, on embedded Firebird and on a dBASE folder: a new
// document with its rule, "Анализировать" fills the page "Анализ" and the base follows the chosen
// amounts row, "Распределить" makes the rows, "Итоги анализа" sums both tables, and "Провести"
// posts the rows.

#include "docforms/closing/uClosingFormsRegistration.h"
#include "docforms/closing/uD0504DocForm.h"

#include "tClosingFormSuite.h"
#include "tFormsFixture.h"
#include "tMonthCloseFixture.h"

#include "core/data/uDnDataSet.h"
#include "core/references/uAccount.h"
#include "core/references/uRefValues.h"
#include "core/util/uImages.h"
#include "core/util/uMessageBox.h"
#include "docforms/base/uDocFormCommands.h"
#include "docforms/base/uFormDocumentFactory.h"
#include "engine/closing/uIndirectCostAnalysis.h"
#include "engine/documents/uDocument.h"
#include "shell/mdi/uDnDBGrid.h"
#include "tScreenshots.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QToolBar>

#include <gtest/gtest.h>

using namespace tMonthCloseFixture;
using tDocumentFixture::SetValue;
using tDocumentFixture::TDocumentsSuite;

namespace {

template <typename T>
class IndirectCostForm : public TClosingFormSuite<T>
{
public:
    static int Acc(const char* code) { return AccountIdByCode(QLatin1Char(' ') + QString::fromLatin1(code)); }
    // A new document's form, the active window.
    static QPointer<TD0504DocForm> OpenNew()
    {
        auto* doc = new TDocument(nullptr, QStringLiteral("РАСПРЕДЕЛЕНИЕ_КОСВЕННЫХ_ЗАТРАТ"), 0, true, false);
        const QWidgetList before = QApplication::topLevelWidgets();
        EXPECT_TRUE(OpenDocumentForm(doc, domNew));
        return tFormsFixture::LastOf<TD0504DocForm>(before);
    }
};

QStringList Texts(const QList<QAction*>& actions)
{
    QStringList texts;
    for (QAction* a : actions)
        texts << (a->isSeparator() ? QStringLiteral("|") : a->text());
    return texts;
}

bool SendKey(QWidget* w, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QKeyEvent press(QEvent::KeyPress, key, modifiers);
    QApplication::sendEvent(w, &press);
    return press.isAccepted();
}

// Two rows in a table of the page "Анализ", the first one current.
void AddTwoRows(TDnDataSet* set, const char* sumField)
{
    for (double sum : {100.0, 200.0}) {
        set->Insert();
        set->SetFieldValue(QString::fromLatin1(sumField), cds::Value(sum));
        set->Post();
    }
    set->ctClientDataSet1->First();
}

using Suites = ::testing::Types<TDocumentsSuite<false>, TDocumentsSuite<true>>;
TYPED_TEST_SUITE(IndirectCostForm, Suites);

}  // namespace

TYPED_TEST(IndirectCostForm, AnalyseFollowDistributeTotalAndPost)
{
    TMonth m(this->Host(), false);
    for (const char* p : {"P1", "P2"})
        m.Element(QString::fromLatin1(p), QStringLiteral("СПРАВОЧНИК.ПОДРАЗДЕЛЕНИЯ"), {});
    m.Element(QStringLiteral("S1"), QStringLiteral("СПРАВОЧНИК.СЗ_ОБЩЕПРОИЗВОДСТВ"), {});
    for (const char* z : {"Z1", "Z2"})
        m.Element(QString::fromLatin1(z), QStringLiteral("СПРАВОЧНИК.СЗ_ПРОИЗВОДСТВО"), {});
    const TSide source = SideOf("83.09");
    ASSERT_TRUE(m.Post({2024, 12, 10}, {{SideOf("25", "P1,S1"), source, 1000}, {SideOf("25", "P2,S1"), source, 300},
                                        {SideOf("20", "P1,Z1"), source, 600}, {SideOf("20", "P1,Z2"), source, 200},
                                        {SideOf("20", "P2,Z1"), source, 100}}));
    const int rule = m.Element(QStringLiteral("R"), QStringLiteral("СПРАВОЧНИК.РАСПРЕДЕЛЕНИЕ_КЗ"),
                               {{"IDACCKZ_", this->Acc("25")}, {"IDACCDT_", this->Acc("20")}, {"ISKZPODR_", "1"},
                                {"ISKZSZ_", "1"}, {"ISBRPODR_", "1"}, {"ISBRSZ_", "1"}, {"ISKFTR_", "1"}, {"ISKOEFF_", "1"},
                                {"DEL_", "0"}, {"DESCR_", "Общепроизводственные по цехам"}});
    m.Element(QStringLiteral("R.1"), QStringLiteral("СПРАВОЧНИК.РАСПРЕДЕЛЕНИЕ_КЗ_БАЗА"),
              {{"OWNER_", rule}, {"IDACCBS_", this->Acc("20")}, {"TYPEOB_", "0"}, {"DEL_", "0"}});

    auto* doc = new TDocument(nullptr, QStringLiteral("РАСПРЕДЕЛЕНИЕ_КОСВЕННЫХ_ЗАТРАТ"), 0, true, false);
    const QWidgetList before = QApplication::topLevelWidgets();
    ASSERT_TRUE(OpenDocumentForm(doc, domNew));
    QPointer<TD0504DocForm> form = tFormsFixture::LastOf<TD0504DocForm>(before);
    ASSERT_TRUE(form);
    SetValue(form->Document->JournalRecord, "_IDURL_", cds::Value(m.LegalEntity));
    tFormsFixture::Type(form, "ctDBEditDocNum", QStringLiteral("РКЗ-1"));
    tFormsFixture::Type(form, "ctDBEditDocDate", QStringLiteral("31.12.2024"));
    int operation = 0;
    {
        TDnDataSet ops(nullptr, QStringLiteral("СПРАВОЧНИК.ОПЕРАЦИИ"));
        ASSERT_TRUE(ops.Open());
        for (ops.ctClientDataSet1->First(); !ops.ctClientDataSet1->Eof(); ops.ctClientDataSet1->Next())
            if (RefIdOf(ops.GetFieldValue(QStringLiteral("_OWNER_"))) == this->Host().KindId(QStringLiteral("РАСПРЕДЕЛЕНИЕ_КОСВЕННЫХ_ЗАТРАТ")))
                operation = RefIdOf(ops.GetFieldValue(QStringLiteral("_ID_")));
    }
    ASSERT_NE(operation, 0);
    SetValue(form->Document->JournalRecord, "_IDHOPER_", cds::Value(operation));
    // The rule typed into its frame by a word of its name; taking it shows the rule's factors.
    tFormsFixture::Choose(form->ctRefChoiceFrameRKZ, QStringLiteral("Общепроизв"));
    ASSERT_EQ(RefIdOf(form->Document->HeaderValue(QStringLiteral("_IDRKZ_"))), rule);
    // The rule's general factor: the transport panel with its other caption.
    EXPECT_FALSE(form->ctPanelSumKFTR->isHidden());
    EXPECT_TRUE(form->ctPanelSumNUKFVD->isHidden());
    EXPECT_EQ(form->ctLabelSumKFTR->text(), QStringLiteral("Общий коэфф. распределения"));
    SetValue(form->Document->Header, "_SUMKFTR_", cds::Value(1.0));
    EXPECT_EQ(form->ctPageControl->tabText(form->ctPageControl->indexOf(form->ctTabSheetAnalyse)), QStringLiteral("Анализ"));

    const QStringList analyse = this->Press(form, "ctBitBtnAnalyse", {IDYES, IDYES});
    ASSERT_FALSE(analyse.isEmpty());
    EXPECT_EQ(analyse.first(), QStringLiteral("Проанализировать косвенные расходы?"));
    ASSERT_EQ(form->ctDBGridOtherDop->model()->rowCount(), 2);
    // The base follows the chosen amounts row by its department.
    form->ctDBGridOtherDop->setCurrentIndex(form->ctDBGridOtherDop->model()->index(1, 1));
    EXPECT_EQ(form->Analysis->BaseTable()->RecordCount(), 1);
    form->ctDBGridOtherDop->setCurrentIndex(form->ctDBGridOtherDop->model()->index(0, 1));
    EXPECT_EQ(form->Analysis->BaseTable()->RecordCount(), 2);

    // A picture of the page, where pictures are asked for.
    if (!ScreenshotFolder().isEmpty()) {
        form->ctPageControl->setCurrentWidget(form->ctTabSheetAnalyse);
        form->resize(1100, 600);
        SaveScreenshot(form, QStringLiteral("indirect-costs-analysis-%1.png").arg(this->Host().Kind));
    }

    // A row of the base grid goes without a question, and a new one is linked to the current
    // amounts row (P1): the base of P1/Z1 typed anew after the one found.
    form->ctDBGridOther->setFocus();
    {
        TScriptedMessageBoxes none;
        ASSERT_TRUE(form->DeleteExtraRow());
        EXPECT_EQ(form->Analysis->BaseTable()->RecordCount(), 1);
        ASSERT_TRUE(form->AddExtraRow());
        form->Analysis->BaseTable()->SetFieldValue(QStringLiteral("_IDSZ_"), cds::Value(m.Id(QStringLiteral("Z1"))));
        form->Analysis->BaseTable()->SetFieldValue(QStringLiteral("_SUMBAZA_"), cds::Value(600.0));
        ASSERT_TRUE(form->Analysis->BaseTable()->Post());
        EXPECT_EQ(TIndirectCostAnalysis::BaseRowOf(form->Analysis->BaseTable()).Podr, m.Id(QStringLiteral("P1")));
    }
    form->ctDBGridOtherDop->setFocus();
    EXPECT_EQ(form->Analysis->BaseRows().size(), 3);

    const QStringList distribute = this->Press(form, "ctBitBtnFillDocument", {IDYES, IDYES});
    ASSERT_FALSE(distribute.isEmpty());
    EXPECT_EQ(distribute.first(), QStringLiteral("Сформировать проводки документа?"));
    EXPECT_EQ(m.Rows(*form->Document),
              (QStringList{TMonth::Line(SideOf("20", "P1,Z2"), SideOf("25", "P1,S1"), 250, QString()),
                           TMonth::Line(SideOf("20", "P1,Z1"), SideOf("25", "P1,S1"), 750, QString()),
                           TMonth::Line(SideOf("20", "P2,Z1"), SideOf("25", "P2,S1"), 300, QString())}));
    EXPECT_EQ(form->CountSumLines(true).mid(0, 5),
              (QStringList{"Сумма к распределению=1 300.00", "База для распределения=900.00", "База ЕНВД для распределения=0.00",
                           "Итого база=900.00", "Сумма распределения=1 300.00"}));

    ASSERT_TRUE(tFormsFixture::Press(form, "ctBitBtnPost"));
    EXPECT_EQ(form->Document->JournalValue(QStringLiteral("_ISPOST_")).toString().trimmed(), QStringLiteral("1"));
    // The description was taken from the rule; the extra tables were written with the document.
    EXPECT_EQ(form->Document->JournalValue(QStringLiteral("_DOCDESCR_")).toString().trimmed(),
              QStringLiteral("Общепроизводственные по цехам"));
    const int id = RefIdOf(form->Document->JournalValue(QStringLiteral("_ID_")));
    TDocument stored(nullptr, QStringLiteral("РАСПРЕДЕЛЕНИЕ_КОСВЕННЫХ_ЗАТРАТ"), id);
    ASSERT_TRUE(stored.Loaded);
    EXPECT_EQ(stored.Extra2->RecordCount(), 2);
    EXPECT_EQ(stored.Extra1->RecordCount(), 3);
}

TYPED_TEST(IndirectCostForm, TheCommandsStandInTheMenuTheToolBarAndThePopupInTheirOrder)
{
    QPointer<TD0504DocForm> form = this->OpenNew();
    ASSERT_TRUE(form);
    struct TCase
    {
        const char* Name;  // nullptr: a separator
        const char* Caption;
        const char* Shortcut;
        const char* Icon;
    };
    const TCase menu[] = {
        {"cmdWrite", "Записать", "F2", ""},
        {"cmdMakeActions", "Провести", "F3", "TECHNICAL"},
        {"cmdExit", "Закрыть", "", ""},
        {nullptr, "", "", ""},
        {"cmdAddElement", "Новая строка", "Ins", "ELTINSERT"},
        {"cmdEdit", "Изменить", "F4", "ELTEDIT"},
        {"cmdCopy", "Копировать строку", "F9", "ELTCOPY"},
        {"cmdDelete", "Удалить", "Del", "ELTDELETE"},
        {nullptr, "", "", ""},
        {"cmdRefresh", "Обновить", "F12", "REFRESH"},
        {"cmdDefNpp", "Перенумеровать", "", ""},
        {"cmdColumnsSetup", "Настроить колонки", "", ""},
        {"cmdCheckSumInDocument", "Пересчитать сумму", "", ""},
        {nullptr, "", "", ""},
        {"cmdPrintDocument", "Печать документа", "F5", "PRINTER"},
        {"cmdAbout", "Описание", "", "ABOUT"},
        {nullptr, "", "", ""},
        {"cmdEntries", "Проводки документа", "F6", "JURENT"},
        {"cmdPrintBuhSpravka", "Бухгалтерская справка", "Ctrl+F5", "PRINTBUHSPR"},
        {nullptr, "", "", ""},
        {"cmdCountSum", "Сумма по выборке", "", "ITOGSUM"},
        {"cmdCountSumItog", "Итоги анализа", "", "ITOG2SUM"},
    };
    // "Удалить" answers Del only while a grid of rows has the focus: the idle step gives the key
    // there and takes it away elsewhere, so that Del in a field deletes a character, not a row.
    form->ctDBGrid->setFocus();
    form->ApplicationEvents1Idle();
    const QList<QAction*> items = form->Commands->Actions->actions();
    ASSERT_EQ(items.size(), int(std::size(menu)));
    for (int i = 0; i < items.size(); ++i) {
        const TCase& c = menu[i];
        QAction* a = items[i];
        if (!c.Name) {
            EXPECT_TRUE(a->isSeparator()) << "position " << i;
            continue;
        }
        ASSERT_FALSE(a->isSeparator()) << "position " << i;
        EXPECT_EQ(a->objectName(), QLatin1String(c.Name)) << "position " << i;
        EXPECT_EQ(a->text(), QString::fromUtf8(c.Caption)) << c.Name;
        EXPECT_EQ(a->toolTip(), QString::fromUtf8(c.Caption)) << c.Name;
        EXPECT_EQ(a->shortcut().toString(), QString::fromLatin1(c.Shortcut)) << c.Name;
        const int image = *c.Icon ? ImageIndexByName(QString::fromLatin1(c.Icon)) : -1;
        EXPECT_EQ(a->property("ImageIndex").toInt(), image) << c.Name;
        EXPECT_EQ(a->icon().isNull(), !*c.Icon) << c.Name;
    }
    // The pop-up repeats the menu; the tool bar shows its commands in groups, without captions.
    EXPECT_EQ(Texts(form->Commands->ctPopupMenu->actions()), Texts(items));
    QStringList bar;
    for (QAction* a : form->ctActionToolBar->actions())
        bar << (a->isSeparator() ? QStringLiteral("|") : a->objectName());
    EXPECT_EQ(bar, (QStringList{"cmdAddElement", "cmdEdit", "cmdCopy", "cmdDelete", "|", "cmdRefresh", "|",
                                "cmdPrintDocument", "cmdPrintBuhSpravka", "|", "cmdMakeActions", "cmdEntries", "|",
                                "cmdAbout", "|", "cmdCountSum", "cmdCountSumItog"}));
    EXPECT_EQ(form->ctActionToolBar->toolButtonStyle(), Qt::ToolButtonIconOnly);
    // "Анализировать" and "Распределить" are the buttons' commands only.
    for (QAction* a : {form->cmdAnalyseZatrati, form->cmdFillDocument}) {
        ASSERT_TRUE(a);
        EXPECT_FALSE(items.contains(a)) << a->objectName().toStdString();
        EXPECT_FALSE(form->ctActionToolBar->actions().contains(a)) << a->objectName().toStdString();
    }
    // Del belongs to the row grid and to both extra grids while they have the focus.
    QAction* del = form->Commands->Action(QStringLiteral("cmdDelete"));
    form->ctPageControl->setCurrentWidget(form->ctTabSheetAnalyse);
    for (QWidget* grid : {static_cast<QWidget*>(form->ctDBGridOther), static_cast<QWidget*>(form->ctDBGridOtherDop)}) {
        grid->setFocus();
        form->ApplicationEvents1Idle();
        EXPECT_EQ(del->shortcut(), QKeySequence(Qt::Key_Delete)) << grid->objectName().toStdString();
        EXPECT_TRUE(del->isEnabled()) << grid->objectName().toStdString();
    }
    form->ctRadioBase->setFocus();
    form->ApplicationEvents1Idle();
    EXPECT_TRUE(del->shortcut().isEmpty());
    // No posting from the base grid; "Новая строка" serves both extra grids.
    QAction* post = form->Commands->Action(QStringLiteral("cmdMakeActions"));
    QAction* add = form->Commands->Action(QStringLiteral("cmdAddElement"));
    const bool postable = post->isEnabled();
    EXPECT_TRUE(postable) << "a new document can be posted";
    struct TFocus
    {
        QWidget* Where;
        bool Post;
    };
    for (const TFocus& f : {TFocus{form->ctDBGridOther, false}, TFocus{form->ctDBGridOtherDop, postable}}) {
        f.Where->setFocus();
        form->ApplicationEvents1Idle();
        EXPECT_EQ(post->isEnabled(), f.Post) << f.Where->objectName().toStdString();
        EXPECT_TRUE(add->isEnabled()) << f.Where->objectName().toStdString();
    }
}

TYPED_TEST(IndirectCostForm, TabMovesBetweenTheExtraGridsAndDownOnTheLastRowAddsNoRow)
{
    QPointer<TD0504DocForm> form = this->OpenNew();
    ASSERT_TRUE(form);
    form->ctPageControl->setCurrentWidget(form->ctTabSheetAnalyse);
    form->FollowSumRow = false;
    AddTwoRows(form->Analysis->SumTable(), "_SUMKZ_");
    AddTwoRows(form->Analysis->BaseTable(), "_SUMBAZA_");
    TDnDBGrid* sums = form->ctDBGridOtherDop;
    TDnDBGrid* base = form->ctDBGridOther;
    sums->SyncFromDataSet();
    base->SyncFromDataSet();
    ASSERT_EQ(sums->model()->rowCount(), 2);
    ASSERT_EQ(base->model()->rowCount(), 2);

    // Tab: amounts → base → amounts (not past the base's last column) → base → "Закрыть" past it.
    struct TTab
    {
        TDnDBGrid* From;
        int Column;  // the base's selected column, 0: leave as it is
        QWidget* To;
    };
    base->SetSelectedIndex(1);
    for (const TTab& t : {TTab{sums, 0, base}, TTab{base, 1, sums}, TTab{sums, 0, base},
                          TTab{base, base->ColumnCount(), form->ctBitBtnCancel}}) {
        t.From->setFocus();
        t.From->SetReadOnly(false);
        if (t.Column)
            base->SetSelectedIndex(t.Column);
        EXPECT_TRUE(SendKey(t.From, Qt::Key_Tab));
        EXPECT_EQ(QApplication::focusWidget(), t.To) << t.From->objectName().toStdString() << " column " << t.Column;
        EXPECT_TRUE(t.From->ReadOnly()) << "Tab switches the grid's editing off";
    }
    // The idle step gives the base grid its editing back.
    form->ApplicationEvents1Idle();
    EXPECT_FALSE(base->ReadOnly());

    // Down: on the first row it moves, on the last it makes the grid read-only and adds nothing.
    for (TDnDBGrid* grid : {sums, base}) {
        grid->setFocus();
        grid->SetReadOnly(false);
        grid->DataSet()->First();
        grid->SyncFromDataSet();
        SendKey(grid, Qt::Key_Down);
        EXPECT_FALSE(grid->ReadOnly()) << grid->objectName().toStdString();
        EXPECT_EQ(grid->DataSet()->RecNo(), 2) << grid->objectName().toStdString();
        SendKey(grid, Qt::Key_Down);
        EXPECT_TRUE(grid->ReadOnly()) << grid->objectName().toStdString();
        EXPECT_EQ(grid->model()->rowCount(), 2) << grid->objectName().toStdString();
        EXPECT_EQ(grid->DataSet()->RecordCount(), 2) << grid->objectName().toStdString();
        // Ctrl+Del deletes nothing.
        EXPECT_TRUE(SendKey(grid, Qt::Key_Delete, Qt::ControlModifier));
        EXPECT_EQ(grid->DataSet()->RecordCount(), 2) << grid->objectName().toStdString();
    }
    // Leaving the amounts' last row makes the grid editable again.
    sums->setCurrentIndex(sums->model()->index(0, sums->currentIndex().column()));
    EXPECT_FALSE(sums->ReadOnly());
}
