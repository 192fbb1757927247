// The control ratios between reporting forms on both storages: the check on the posted
// interchange documents against the sums isql-fb and python3-dbfread make of the same stored rows,
// per institution through the window driven by its controls, the journal's selected workbooks with
// values worked out by hand, the two loaded documents of the interchange reader, and the refusals.

#include "tVNOCheckFixture.h"

#include "core/data/uDnDataSet.h"
#include "core/util/uWindowNames.h"
#include "engine/interchange/uLoadDocument.h"
#include "platform/cds/uClientDataSet.h"
#include "reports/vno/uVNORatioCheck.h"
#include "reports/workbook/uDnF1Book.h"
#include "reports/workbook/uTableEditorForm.h"
#include "shell/console/uAppConsole.h"
#include "windows/journals/uInterchange.h"
#include "windows/references/uInitDateFrame.h"
#include "windows/references/uRefChoiceFrame.h"
#include "windows/vnocheck/uVNOCheckFrom.h"
#include "windows/vnocheck/uVNOCheckRegistration.h"
#include "tScreenshots.h"

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

using namespace tDocumentFixture;
using namespace tVNOCheck;

namespace {

const QString kCaption = QStringLiteral("Контрольные соотношения форм внешней отчетности");
const QString kNotHeld = QStringLiteral("Не выполняется");

template <class TStorage>
class VNOCheckOn : public TDocumentsSuite<TStorage::value>
{
protected:
    void SetUp() override
    {
        TDocumentsSuite<TStorage::value>::SetUp();
        W = &World(this->Host());
        ASSERT_TRUE(W->Failure.isEmpty()) << W->Failure.toStdString();
        TTableEditorForm::Register();
        RegisterVNOCheck();
        this->Host().MonitorHook = [this](const QString& line) { Messages << line; };
        this->Host().ShowMonitorHook = [] {};
        this->Host().Config()->FormsOutDir = Folders.Output.path() + QLatin1Char('/');
    }
    void TearDown() override
    {
        this->Host().MonitorHook = nullptr;
        this->Host().ShowMonitorHook = nullptr;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (qobject_cast<TTableEditorForm*>(w) || qobject_cast<VNOCheck::TVNOCheckForm*>(w))
                w->deleteLater();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

public:
    // A message box nobody expects fails the test instead of waiting for a hand.
    TScriptedMessageBoxes UnexpectedBoxes;
    const TWorld* W = nullptr;
    TFolders Folders;
    QStringList Messages;

    TVNORatioCheckParams March(int form1, int form2, int institution) const
    {
        TVNORatioCheckParams p;
        p.IDForm1 = form1;
        p.IDForm2 = form2;
        p.IDURL = W->Entity;
        p.IDKAG = institution;
        p.BDate = QDate(2024, 3, 1);
        p.EDate = QDate(2024, 3, 31);
        return p;
    }
    QMap<QString, qint64> Sums(const QList<int>& institutions)
    {
        return IndependentSums(this->Host(), this->Db->Kind, this->Db->Location(), institutions);
    }
    static TF1Book61* BookOf(QWidget* editor)
    {
        auto* form = qobject_cast<TTableEditorForm*>(editor);
        return form ? &form->Book() : nullptr;
    }
};
using Storages = ::testing::Types<std::false_type, std::true_type>;
TYPED_TEST_SUITE(VNOCheckOn, Storages);

TYPED_TEST(VNOCheckOn, DocumentModeSidesEqualTheStoredSums)
{
    const TWorld& w = *this->W;
    const QMap<QString, qint64> sums = this->Sums({w.I1, w.I2});
    const double s010 = SumOf(sums, QStringLiteral("Стр010"), w.FormA), s020 = SumOf(sums, QStringLiteral("Стр020"), w.FormA);
    const double s100 = SumOf(sums, QStringLiteral("Стр100"), w.FormB), s900 = SumOf(sums, QStringLiteral("Стр900"), w.FormC);
    // The tools read what was written: the group's two institutions, posted, in March.
    EXPECT_DOUBLE_EQ(s010, 155.15);
    EXPECT_DOUBLE_EQ(s100, 175.15);

    TVNORatioCheck check;
    TVNORatioCheckParams p = this->March(w.FormA, 0, w.Group);
    ASSERT_TRUE(check.Run(p)) << check.Error.toStdString();
    QStringList order;
    const QMap<QString, TResultRow> rows = ResultRows(*check.Book, &order);
    // Every ratio of form 1 in code order; the deleted one never.
    EXPECT_EQ(order, (QStringList{"01", "02", "03", "04", "05", "06", "07", "09", "10", "11", "12"}));
    EXPECT_EQ(check.Caption, QStringLiteral("Контрольные соотношения \"Подведомственные учреждения\""));
    auto near = [](double a, double b) { return std::abs(a - b) < 0.005; };
    EXPECT_TRUE(near(rows["01"].ENumber, s010 + s020)) << rows["01"].EFormula.toStdString();
    EXPECT_TRUE(near(rows["01"].FNumber, s100));
    EXPECT_EQ(rows["01"].H, QString());
    // The reversed pair: side 1 on form 2's values; it does not hold.
    EXPECT_TRUE(near(rows["02"].ENumber, s100));
    EXPECT_TRUE(near(rows["02"].FNumber, s010));
    EXPECT_EQ(rows["02"].H, kNotHeld);
    // The third operand joined as one formula.
    EXPECT_EQ(rows["03"].FFormula, QStringLiteral("(175.15)+(3.5)"));
    EXPECT_TRUE(near(rows["03"].FNumber, s100 + s900));
    EXPECT_TRUE(near(rows["04"].FNumber, s100 - s900));
    // The source of finance, and a filter of the rows.
    EXPECT_TRUE(near(rows["05"].ENumber, SumOf(sums, QStringLiteral("Стр010"), w.FormA, QStringLiteral("БТ"))));
    EXPECT_TRUE(near(rows["06"].ENumber, SumOf(sums, QStringLiteral("Стр010"), w.FormA, QStringLiteral("ВБ"))));
    // Actual expenses: the later estimate of school 1 (70) and the one of school 2 (15.25), КОСГУ 711.
    EXPECT_EQ(rows["07"].FFormula, QStringLiteral("85.25"));
    EXPECT_TRUE(near(rows["09"].ENumber, s010));
    // A filter that does not parse, an unknown КОСГУ: the operand empty, the run goes on.
    EXPECT_EQ(rows["10"].EFormula, QString());
    EXPECT_TRUE(near(rows["10"].FNumber, s100));
    EXPECT_EQ(rows["11"].FFormula, QString());
    EXPECT_TRUE(check.Messages.contains(QStringLiteral("Неверно заданы условия фильтрации: 10")));
    EXPECT_TRUE(check.Messages.contains(QStringLiteral("Неверно заданы условия фильтрации: 12")));
    EXPECT_TRUE(check.Messages.contains(QStringLiteral("Не найдено КОСГУ \"999\"")));
    // A formula the spreadsheet cannot compute shows its error.
    EXPECT_TRUE(rows["12"].F.startsWith(QLatin1Char('#'))) << rows["12"].F.toStdString();
    // One heading per run of ratios of the same forms and operator: 05 and 06 share theirs.
    EXPECT_EQ(rows["06"].Row, rows["05"].Row + 1);
    EXPECT_GT(rows["05"].Row, rows["04"].Row + 1);
}

TYPED_TEST(VNOCheckOn, WindowComparesPerInstitution)
{
    const TWorld& w = *this->W;
    TScriptedMessageBoxes boxes;
    // The stored row of the user held another institution; the first opening proposes the month.
    {
        TDnDataSet params(nullptr, QStringLiteral("РАБОЧАЯ.КОНТР_СООТНОШЕНИЯ_ВНО"), 0);
        ASSERT_TRUE(params.Open());
        while (params.RecordCount() > 0) {
            params.First();
            params.ctClientDataSet1->Delete();
        }
        params.ApplyUpdates();
    }
    ASSERT_TRUE(::TVNOCheckForm::Open(kCaption, w.I3));
    auto* form = qobject_cast<VNOCheck::TVNOCheckForm*>(FindMDIChildHandle(QStringLiteral("VNOCheckForm"), false));
    if (!form)
        for (QWidget* top : QApplication::topLevelWidgets())
            if (auto* f = qobject_cast<VNOCheck::TVNOCheckForm*>(top))
                form = f;
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->windowTitle(), kCaption);
    const QDate today = QDate::currentDate();
    EXPECT_EQ(form->Params()->GetFieldValue(QStringLiteral("_BDATE_")).toDate(), QDate(today.year(), today.month(), 1));
    EXPECT_EQ(form->ctInitDateFrameEnd->ctDBEdit->text(), QDate(today.year(), today.month(), today.daysInMonth()).toString(QStringLiteral("dd.MM.yyyy")));
    EXPECT_FALSE(form->ctButtonCancel->isVisibleTo(form));
    form->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    // Opened from a document of school 1: its institution, whatever the row held.
    ASSERT_TRUE(::TVNOCheckForm::Open(kCaption, w.I1));
    form = nullptr;
    for (QWidget* top : QApplication::topLevelWidgets())
        if (auto* f = qobject_cast<VNOCheck::TVNOCheckForm*>(top))
            form = f;
    if (!form)
        form = qobject_cast<VNOCheck::TVNOCheckForm*>(FindMDIChildHandle(QStringLiteral("VNOCheckForm"), false));
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->ctRefChoiceFrameKAG->FieldValue(), w.I1);
    // The user's choices: the legal entity, March, form 1, the group, per institution.
    form->ctRefChoiceFrameURL->TakeFoundElement(w.Entity);
    auto type = [](TInitDateFrame* frame, const QString& text) {
        frame->ctDBEdit->setText(text);
        frame->ctDBEdit->setModified(true);
        emit frame->ctDBEdit->editingFinished();
    };
    type(form->ctInitDateFrameBegin, QStringLiteral("01.03.2024"));
    type(form->ctInitDateFrameEnd, QStringLiteral("31.03.2024"));
    form->ctRefChoiceFrameForm1->TakeFoundElement(w.FormA);
    form->ctRefChoiceFrameKAG->TakeFoundElement(w.Group);
    form->ctCheckBoxPerInstitution->setChecked(true);
    form->ctButtonControl->click();
    TF1Book61* book = this->BookOf(form->LastEditor);
    ASSERT_NE(book, nullptr) << this->Messages.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(form->LastEditor->windowTitle(), QStringLiteral("Контрольные соотношения \"Все\""));
    EXPECT_EQ(form->LastEditor->property("SaveFormName").toString().isEmpty()
                  ? qobject_cast<TCustomMDIForm*>(form->LastEditor)->SaveFormName
                  : form->LastEditor->property("SaveFormName").toString(),
              QStringLiteral("TableEditorFormVNOCompare"));
    EXPECT_FALSE(form->ctButtonCancel->isVisibleTo(form));
    // Pictures of the window and of the result for the closing note, when asked for.
    if (!ScreenshotFolder().isEmpty()) {
        form->resize(560, 330);
        SaveScreenshot(form, QStringLiteral("vnocheck-window.png"));
        form->LastEditor->resize(1100, 700);
        SaveScreenshot(form->LastEditor, QStringLiteral("vnocheck-result.png"));
    }

    // A block per institution that sent documents, in the order of their codes.
    const QStringList first = FirstColumn(*book);
    const int school1 = int(first.indexOf(QStringLiteral("991 МОУ Школа № 1")));
    const int school2 = int(first.indexOf(QStringLiteral("992 МОУ Школа № 2")));
    ASSERT_GE(school1, 0) << first.join(QLatin1Char('\n')).toStdString();
    ASSERT_GT(school2, school1);
    EXPECT_FALSE(first.join(QLatin1Char('\n')).contains(QStringLiteral("Гимназия")));
    QStringList order;
    const QMap<QString, TResultRow> rows = ResultRows(*book, &order);
    ASSERT_TRUE(rows.contains(QStringLiteral("01 (2)")));
    const QMap<QString, qint64> one = this->Sums({w.I1}), two = this->Sums({w.I2});
    auto near = [](double a, double b) { return std::abs(a - b) < 0.005; };
    const TResultRow& r1 = rows["01"];
    const TResultRow& r2 = rows["01 (2)"];
    EXPECT_TRUE(near(r1.ENumber, SumOf(one, "Стр010", w.FormA) + SumOf(one, "Стр020", w.FormA)));
    EXPECT_TRUE(near(r1.FNumber, SumOf(one, "Стр100", w.FormB)));
    EXPECT_TRUE(near(r2.ENumber, SumOf(two, "Стр010", w.FormA) + SumOf(two, "Стр020", w.FormA)));
    EXPECT_TRUE(near(r2.FNumber, SumOf(two, "Стр100", w.FormB)));
    // Actual expenses per institution: each one's latest estimate.
    EXPECT_EQ(rows["07"].FFormula, QStringLiteral("70"));
    EXPECT_EQ(rows["07 (2)"].FFormula, QStringLiteral("15.25"));
    // The run of ratios carries across the blocks: the second block starts without a heading,
    // its last group being the first block's last.
    EXPECT_EQ(book->DisplayText(1, r2.Row - 1, 1).trimmed(), QStringLiteral("992 МОУ Школа № 2"));

    // The parameters were written on "Сравнить".
    TDnDataSet stored(nullptr, QStringLiteral("РАБОЧАЯ.КОНТР_СООТНОШЕНИЯ_ВНО"), 0);
    ASSERT_TRUE(stored.Open());
    ASSERT_EQ(stored.RecordCount(), 1);
    EXPECT_EQ(stored.GetFieldValue(QStringLiteral("_IDFORM1_")).toInt(), w.FormA);
    EXPECT_EQ(stored.GetFieldValue(QStringLiteral("_IDKAG_")).toInt(), w.Group);
    EXPECT_EQ(stored.GetFieldValue(QStringLiteral("_BDATE_")).toDate(), QDate(2024, 3, 1));

    // "Отменить" while it runs: the workbook of what was computed, no second run, no closing.
    bool closedMeanwhile = false;
    QTimer::singleShot(0, form, [form, &closedMeanwhile] {
        form->ctButtonControl->click();
        form->cmdCloseExecute();
        closedMeanwhile = !form->isVisible();
        form->ctButtonCancel->click();
    });
    form->ctButtonControl->click();
    EXPECT_FALSE(closedMeanwhile);
    TF1Book61* cancelled = this->BookOf(form->LastEditor);
    ASSERT_NE(cancelled, nullptr);
    EXPECT_LT(ResultRows(*cancelled).size(), rows.size());
    form->close();
    boxes.DiscardPending();
}

TYPED_TEST(VNOCheckOn, JournalModeReadsTheSelectedWorkbooks)
{
    const TWorld& w = *this->W;
    TScriptedMessageBoxes boxes;
    TDnDataSet journal(nullptr, QStringLiteral("ЖУРНАЛ.ФОРМЫ_ОТЧЕТНОСТИ"));
    ASSERT_TRUE(journal.Open());
    while (journal.RecordCount() > 0) {
        journal.First();
        journal.ctClientDataSet1->Delete();
    }
    ASSERT_TRUE(journal.ApplyUpdates());
    auto row = [&](int form, const char* source, const char* file, const char* check, const char* del) {
        return this->Host().AddRow(QStringLiteral("ЖУРНАЛ.ФОРМЫ_ОТЧЕТНОСТИ"),
                                   {{"IDFORM_", form}, {"IFIN_", QString::fromUtf8(source)}, {"FILENAME_", QString::fromUtf8(file)},
                                    {"ISCHECK_", QString::fromUtf8(check)}, {"DEL_", QString::fromUtf8(del)}});
    };
    ASSERT_TRUE(row(w.FormA, "БТ", "J_A1", "1", "0"));
    ASSERT_TRUE(row(w.FormA, "ВБ", "J_A2", "1", "0"));
    ASSERT_TRUE(row(w.FormB, "БТ", "J_B", "1", "0"));
    ASSERT_TRUE(row(w.FormB, "БТ", "J_GONE", "1", "1"));   // marked deleted
    ASSERT_TRUE(row(w.FormB, "БТ", "J_NOT", "0", "0"));    // not selected
    // The workbooks as the calculation leaves them: tagged numeric cells, a code column.
    auto write = [&](const char* file, const QList<std::tuple<int, int, const char*, double>>& cells,
                     const QList<std::tuple<int, int, const char*, const char*>>& texts) {
        DnF1Book book(nullptr, QString(), nullptr, false, false);
        for (const auto& [r, c, tag, value] : cells) {
            book.SetNumberRC(r, c, value);
            book.SetSelection(r, c, r, c);
            book.SetNumberFormat(QStringLiteral("#,##0.00"));
            book.SetValidation(QString(), QString::fromUtf8(tag));
        }
        for (const auto& [r, c, tag, text] : texts) {
            book.SetTextRC(r, c, QString::fromUtf8(text));
            book.SetSelection(r, c, r, c);
            book.SetValidation(QString(), QString::fromUtf8(tag));
        }
        book.WriteEx(this->Folders.Output.filePath(QString::fromUtf8(file) + QStringLiteral(".VTS")), F1::FileVTS);
    };
    write("J_A1", {{5, 3, "[Стр010]", 100}, {6, 3, "[Стр010]", 20}, {7, 3, "[Стр020]", 3}},
          {{5, 1, "[Код]", "100"}, {6, 1, "[Код]", "200"}});
    write("J_A2", {{5, 3, "[Стр010]", 1.5}}, {});
    write("J_B", {{3, 2, "[Стр100]", 121.5}}, {});

    QWidget* editor = CheckVNORatios(0, 0, 0, 0, QDate(), QDate(), nullptr, nullptr, false, true, false, nullptr);
    TF1Book61* book = this->BookOf(editor);
    ASSERT_NE(book, nullptr);
    const QMap<QString, TResultRow> rows = ResultRows(*book);
    // Worked out by hand: Стр010 of form A 100 + 20 + 1.5, Стр020 3, Стр100 of form B 121.5.
    EXPECT_EQ(rows["01"].EFormula, QStringLiteral("121.5+3"));
    EXPECT_EQ(rows["01"].FFormula, QStringLiteral("121.5"));
    EXPECT_EQ(rows["01"].H, kNotHeld);
    EXPECT_EQ(rows["05"].EFormula, QStringLiteral("120"));   // source БТ only
    // The row group whose code is 100: row 5 of the form's workbooks (100 and 1.5).
    EXPECT_EQ(rows["12"].EFormula, QStringLiteral("101.5"));
    // A name without values sums 0.
    EXPECT_EQ(rows["03"].FFormula, QStringLiteral("(121.5)+(0)"));
    EXPECT_EQ(rows.size(), 11);   // every ratio but the deleted one

    // A selected workbook that is missing stops the check with its message; nothing is shown.
    ASSERT_TRUE(row(w.FormC, "БТ", "J_MISSING", "1", "0"));
    boxes.Queue(1);
    EXPECT_EQ(CheckVNORatios(0, 0, 0, 0, QDate(), QDate(), nullptr, nullptr, false, true, false, nullptr), nullptr);
    ASSERT_FALSE(boxes.Asked().empty());
    EXPECT_EQ(boxes.Asked().back().Text,
              QStringLiteral("Файл ") + this->Folders.Output.filePath(QStringLiteral("J_MISSING.VTS")) + QStringLiteral(" не существует!"));
    EXPECT_EQ(boxes.Asked().back().Caption, QStringLiteral("Ошибка"));
    // A file name that would leave the folder is refused.
    ASSERT_TRUE(journal.Open());
    ASSERT_TRUE(journal.LocateRecord(QStringLiteral("_FILENAME_"), cds::Value(QStringLiteral("J_MISSING"))));
    journal.Edit();
    journal.SetFieldValue(QStringLiteral("_FILENAME_"), cds::Value(QStringLiteral("../J_A1")));
    journal.Post();
    ASSERT_TRUE(journal.ApplyUpdates());
    boxes.Queue(1);
    EXPECT_EQ(CheckVNORatios(0, 0, 0, 0, QDate(), QDate(), nullptr, nullptr, false, true, false, nullptr), nullptr);
    EXPECT_TRUE(boxes.Asked().back().Text.contains(QStringLiteral("../J_A1")));
    // None selected.
    journal.Refresh();
    for (journal.First(); !journal.ctClientDataSet1->Eof(); journal.Next()) {
        journal.Edit();
        journal.SetFieldValue(QStringLiteral("_ISCHECK_"), cds::Value(QStringLiteral("0")));
        journal.Post();
    }
    ASSERT_TRUE(journal.ApplyUpdates());
    boxes.Queue(1);
    EXPECT_FALSE(VNOJournalCheck() && boxes.Asked().back().Text != QStringLiteral("Не выбраны формы для контроля"));
    EXPECT_EQ(boxes.Asked().back().Text, QStringLiteral("Не выбраны формы для контроля"));
}

TYPED_TEST(VNOCheckOn, GivenRowsOfTwoLoadedDocuments)
{
    const TWorld& w = *this->W;
    TDocument first(nullptr, QStringLiteral("ДИ_ВНО"), w.GivenA, false, false);
    TDocument second(nullptr, QStringLiteral("ДИ_ВНО"), w.GivenB, false, false);
    ASSERT_TRUE(first.Rows && second.Rows);
    ASSERT_EQ(first.Rows->RecordCount(), 2);
    QWidget* editor = CheckVNORatios(w.FormA, w.FormB, 1, w.I1, QDate(), QDate(), first.Rows, second.Rows, true, false, false,
                                     nullptr);
    TF1Book61* book = this->BookOf(editor);
    ASSERT_NE(book, nullptr);
    QStringList order;
    const QMap<QString, TResultRow> rows = ResultRows(*book, &order);
    // The pair in either order and the ratios of one form; the ratios with actual expenses are not
    // of this pair.
    EXPECT_EQ(order, (QStringList{"01", "02", "03", "04", "05", "06", "09", "10", "12"}));
    EXPECT_EQ(rows["01"].EFormula, QStringLiteral("10+2.5"));
    EXPECT_EQ(rows["01"].FFormula, QStringLiteral("12.5"));
    EXPECT_EQ(rows["02"].EFormula, QStringLiteral("12.5"));
    EXPECT_EQ(rows["02"].FFormula, QStringLiteral("10"));
    EXPECT_EQ(rows["09"].EFormula, QStringLiteral("10"));
    // The given rows keep their place and stay usable.
    EXPECT_EQ(first.Rows->RecordCount(), 2);
    // The interchange reader's route reaches the same check.
    const int before = int(QApplication::topLevelWidgets().size());
    ASSERT_TRUE(bool(Interchange::TLoadDocument::CheckRatiosRoute()));
    Interchange::TLoadDocument::CheckRatiosRoute()(w.FormA, w.FormB, &first, &second, w.I1);
    int editors = 0;
    for (QWidget* top : QApplication::topLevelWidgets())
        editors += qobject_cast<TTableEditorForm*>(top) != nullptr;
    EXPECT_GE(editors, 2);
    EXPECT_GE(int(QApplication::topLevelWidgets().size()), before);
}

TYPED_TEST(VNOCheckOn, NothingToCompareIsTold)
{
    const TWorld& w = *this->W;
    const struct {
        int Form1, Form2, Institution;
        QDate From;
        const char* Message;
    } cases[] = {
        {w.FormC, w.FormE, w.Group, QDate(2024, 3, 1), "По заданным формам соотношений не найдено"},
        {w.FormA, w.FormB, w.Group, QDate(2023, 1, 1), "По заданным формам данных не найдено"},
        {w.FormA, w.FormB, w.I3 + 100000, QDate(2024, 3, 1), "По заданным формам данных не найдено"},
    };
    for (const auto& c : cases) {
        TVNORatioCheck check;
        TVNORatioCheckParams p = this->March(c.Form1, c.Form2, c.Institution);
        p.BDate = c.From;
        if (c.From.year() == 2023)
            p.EDate = QDate(2023, 12, 31);
        EXPECT_FALSE(check.Run(p));
        EXPECT_EQ(check.Error, QString::fromUtf8(c.Message));
        EXPECT_EQ(check.Book, nullptr);
    }
    // The same through the routine: its message in a box titled "Ошибка", no window.
    TScriptedMessageBoxes boxes{1};
    EXPECT_EQ(CheckVNORatios(w.FormC, w.FormE, 0, 0, QDate(), QDate(), nullptr, nullptr, false, false, false, nullptr), nullptr);
    ASSERT_EQ(boxes.Asked().size(), 1u);
    EXPECT_EQ(boxes.Asked()[0].Caption, QStringLiteral("Ошибка"));
}

}  // namespace
