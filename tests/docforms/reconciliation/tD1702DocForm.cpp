// The reconciliation and reformation window offscreen, on embedded Firebird and on a dBASE folder,
// opened from "Журналы" -> "Регламентные документы": a reconciliation shows the " Регистр " and
// " БИ " boxes on its row page, "Заполнить" writes the row of a corrected card, "Печать (в
// монитор)" prints it into the main window's messages and "Провести" settles it; a reformation
// shows neither box, and what a user may get wrong (no business operation, an operation of another
// type) writes nothing and says so. A picture of the filled reconciliation with its messages is
// kept for the record where pictures are asked for.

#include "tReconciliationWorld.h"
#include "tFormsFixture.h"
#include "tScreenshots.h"

#include "core/data/uDnDataSet.h"
#include "core/references/uRefValues.h"
#include "core/util/uMessageBox.h"
#include "docforms/base/uFormDocumentFactory.h"
#include "docforms/reconciliation/uD1702DocForm.h"
#include "docforms/reconciliation/uReconciliationFormsRegistration.h"
#include "engine/documents/uDocument.h"
#include "engine/documents/uJournalDoc.h"
#include "engine/reconciliation/uRegisterReconciliation.h"
#include "windows/journals/uJournalDocForm.h"
#include "windows/journals/uJournalsRegistration.h"
#include "windows/references/uAnalitFrame.h"
#include "windows/references/uRefChoiceFrame.h"

#include <QAction>
#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include <gtest/gtest.h>

using namespace tReconciliationWorld;
using tDocumentFixture::TDocumentsSuite;

namespace {

template <typename T>
class D1702DocForm : public T
{
protected:
    void SetUp() override
    {
        T::SetUp();
        RegisterDocumentForms();
        RegisterReconciliationForms();
        RegisterJournals();
        TJournalDoc::Register();
        this->Host().ReadRightHook = nullptr;
        this->Host().WriteRightHook = nullptr;
        W = &World(this->Host());
        ASSERT_TRUE(W->Error.isEmpty()) << W->Error.toStdString();
        this->Host().MonitorHook = [this](const QString& line) { Monitor << line; };
    }
    void TearDown() override
    {
        this->Host().MonitorHook = nullptr;
        tFormsFixture::CloseForms();
        tFormsFixture::CloseWindowsOf<TJournalDocForm>();
        T::TearDown();
    }

public:
    TWorld* W = nullptr;
    QStringList Monitor;

    // A document written in code, then opened from the journal of the regular documents.
    QPointer<TD1702DocForm> Open(const QString& kind, int operation, const QVariantMap& header)
    {
        auto doc = NewDocument(kind, operation, QDate(2024, 3, 20), W->Entity, header);
        const int id = RefIdOf(doc->JournalValue(QStringLiteral("_ID_")));
        doc.reset();
        QPointer<TJournalDocForm> journal = tFormsFixture::OpenJournal<TJournalDocForm>(501);
        if (!journal)
            return nullptr;
        QPointer<TD1702DocForm> form = tFormsFixture::EditFromJournal<TD1702DocForm>(journal.data(), id);
        if (form)
            form->ApplicationEvents1Idle();
        return form;
    }
    // A command run with the answers given; the questions and messages, as "caption: text".
    static QStringList Run(QAction* action, const QList<int>& answers)
    {
        TScriptedMessageBoxes boxes;
        for (int a : answers)
            boxes.Queue(a);
        EXPECT_TRUE(action && action->isEnabled());
        if (action)
            action->trigger();
        QStringList asked;
        for (const auto& a : boxes.Asked())
            asked << a.Caption + QStringLiteral(": ") + a.Text;
        boxes.DiscardPending();
        return asked;
    }
};

using Suites = ::testing::Types<TDocumentsSuite<false>, TDocumentsSuite<true>>;
TYPED_TEST_SUITE(D1702DocForm, Suites);

// The picture of the form's row page with the messages printed under it.
void KeepPicture(TD1702DocForm* form, const QStringList& monitor, const QString& name)
{
    if (ScreenshotFolder().isEmpty())
        return;
    QWidget sheet;
    auto* layout = new QVBoxLayout(&sheet);
    auto* caption = new QLabel(QStringLiteral("Монитор"), &sheet);
    auto* text = new QPlainTextEdit(monitor.join(QLatin1Char('\n')), &sheet);
    text->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    layout->addWidget(caption);
    layout->addWidget(text);
    form->resize(900, 560);
    sheet.resize(900, 200);
    SaveScreenshot({form, &sheet}, name, Qt::Vertical);
}

}  // namespace

// A reconciliation through its window: the corrected card's row with its register and totals values
// on the row page, the messages' lines, and posting that brings register and totals in agreement.
TYPED_TEST(D1702DocForm, AReconciliationIsFilledPrintedIntoTheMessagesAndPosted)
{
    const TWorld& w = *this->W;
    const int op = AddOperation(this->Host(), QStringLiteral("СВЕРКА_РЕГИСТРОВ_И_БИ"), {{QStringLiteral("IDACCFBS_"), w.Acc10}},
                                QStringLiteral("ДОК.СУМ."), QStringLiteral("СчТЧ"), QStringLiteral("КСчТЧ"));
    // A hand correction of the material's card: 2 more at 50.00.
    auto correct = [&w](double quantity, double cost) {
        TDnDataSet cards(nullptr, QStringLiteral("РЕГИСТР.МАТЕРИАЛЫ"));
        cards.AddCondition(cards.IdTerm(QStringLiteral("IDNOM_"), w.M1), true);
        ASSERT_TRUE(cards.Open());
        ASSERT_EQ(cards.RecordCount(), 1);
        cards.Edit();
        cards.SetFieldValue(QStringLiteral("_BCOL_"), cds::Value(quantity));
        cards.SetFieldValue(QStringLiteral("_BSUMSEB_"), cds::Value(cost));
        cards.Post();
        ASSERT_TRUE(cards.ApplyUpdates());
    };
    correct(2.0, 50.0);
    QPointer<TD1702DocForm> form = this->Open(QStringLiteral("СВЕРКА_РЕГИСТРОВ_И_БИ"), op,
                                              {{QStringLiteral("IDACCBS"), w.Acc10}, {QStringLiteral("IDACCKS"), w.Acc60}});
    ASSERT_TRUE(form);
    EXPECT_EQ(form->windowTitle().isEmpty(), false);
    EXPECT_FALSE(form->ctGroupBoxSumReg->isHidden());
    EXPECT_FALSE(form->ctGroupBoxSumBT->isHidden());
    EXPECT_EQ(form->ctGroupBoxSumReg->title(), QStringLiteral(" Регистр "));
    EXPECT_EQ(form->ctGroupBoxSumBT->title(), QStringLiteral(" БИ "));
    EXPECT_EQ(this->Run(form->cmdFillDocument, {IDYES}), QStringList{QStringLiteral("Контроль документа: Сформировать табличную часть документа?")});
    const QString row = QStringLiteral("1 С10[%1,%2]>С60[]:50.00:2|reg 300.00/12|bt 250.00/10").arg(w.Warehouse).arg(w.M1);
    EXPECT_EQ(RowLines(*form->Document, true), QStringList{row});
    // The row page shows the register's and the totals' values beside the difference.
    form->ctPageControl->setCurrentIndex(form->RowPageIndex);
    form->ctTabSheetGridElementEnter();
    form->SettleRowOnRowPage();
    form->ShowValues();
    EXPECT_EQ(form->ctDBEditEltSum->text().toDouble(), 50.0);
    EXPECT_EQ(form->ctDBEditSumReg->text().toDouble(), 300.0);
    EXPECT_EQ(form->ctDBEditSumBT->text().toDouble(), 250.0);
    EXPECT_EQ(form->ctDBEditColReg->text().toDouble(), 12.0);
    EXPECT_EQ(form->ctDBEditColBT->text().toDouble(), 10.0);
    // The row's account and its analytics, as the fill wrote them.
    EXPECT_EQ(form->ctAnalitFrameEltBS->ctAccountFrame->ctDBEdit->text().trimmed(), QStringLiteral("С10"));
    EXPECT_EQ(form->ctAnalitFrameEltBS->ctDBEdit[0]->text(), QStringLiteral("СВ-С1 Склад сверки"));
    EXPECT_EQ(form->ctAnalitFrameEltBS->ctDBEdit[1]->text(), QStringLiteral("СВ-М1 Краска"));
    // Into the messages.
    this->Monitor.clear();
    EXPECT_EQ(this->Run(form->cmdPrintGridToMonitor, {IDYES}),
              QStringList{QStringLiteral("Контроль документа: Вывести табличную часть документа в монитор?")});
    const QStringList lines{QStringLiteral("ТАБЛИЧНАЯ ЧАСТЬ ДОКУМЕНТА СВЕРКИ РЕГИСТРОВ И БИ."), QString(),
                            QStringLiteral("СЧЕТ: С10; СКЛАД: Склад сверки; ТМЦ: [СВ-М1] Краска; ОТКЛ.СУММА: 50.00; РЕГ.СУММА: 300.00; "
                                           "БИ СУММА: 250.00; ОТКЛ.КОЛ-ВО: 2.00; РЕГ.КОЛ-ВО: 12.00; БИ КОЛ-ВО: 10.00;")};
    EXPECT_EQ(this->Monitor, lines);
    KeepPicture(form, this->Monitor, QStringLiteral("rr76b-reconciliation-%1.png").arg(this->Host().Kind == QStringLiteral("DBF") ? QStringLiteral("dbf") : QStringLiteral("fb")));
    // Answered No: nothing printed.
    this->Monitor.clear();
    this->Run(form->cmdPrintGridToMonitor, {IDNO});
    EXPECT_TRUE(this->Monitor.isEmpty());
    // Posted: register and totals agree.
    form->ctPageControl->setCurrentIndex(form->GridPageIndex);
    form->ApplicationEvents1Idle();
    QAction* post = form->Commands->Action(QStringLiteral("cmdMakeActions"));
    const QStringList posting = this->Run(post, {IDYES, IDYES});
    EXPECT_TRUE(RefFlagOf(form->Document->JournalValue(QStringLiteral("_ISPOST_")))) << posting.join(QLatin1Char('\n')).toStdString();
    const int id = RefIdOf(form->Document->JournalValue(QStringLiteral("_ID_")));
    delete form.data();
    auto check = NewDocument(QStringLiteral("СВЕРКА_РЕГИСТРОВ_И_БИ"), op, QDate(2024, 3, 20), w.Entity,
                             {{QStringLiteral("IDACCBS"), w.Acc10}, {QStringLiteral("IDACCKS"), w.Acc60}});
    TRegisterReconciliation again(check.get());
    QString error;
    int written = -1;
    ASSERT_TRUE(again.Run(&error, &written)) << error.toStdString();
    EXPECT_EQ(written, 0) << RowLines(*check, true).join(QLatin1Char('\n')).toStdString();
    // The world as it was for the other cases: the posting undone, the card as posted.
    ASSERT_GT(id, 0);
    {
        TDocument stored(nullptr, QStringLiteral("СВЕРКА_РЕГИСТРОВ_И_БИ"), id);
        TScriptedMessageBoxes boxes({IDYES, IDYES});
        EXPECT_TRUE(stored.Post(false));
        boxes.DiscardPending();
    }
    correct(0.0, 0.0);
}

// A reformation's row page has neither box; without an operation, or with one of another type,
// "Заполнить" says so and writes nothing.
TYPED_TEST(D1702DocForm, AReformationRefusesWhatItCannotFill)
{
    const int other = AddOperation(this->Host(), QStringLiteral("РЕФОРМАЦИЯ_БАЛАНСА"), {{QStringLiteral("TYPEOPER_"), QStringLiteral("ПРОЧЕЕ")}});
    QPointer<TD1702DocForm> form = this->Open(QStringLiteral("РЕФОРМАЦИЯ_БАЛАНСА"), other, {});
    ASSERT_TRUE(form);
    EXPECT_TRUE(form->ctGroupBoxSumReg->isHidden());
    EXPECT_TRUE(form->ctGroupBoxSumBT->isHidden());
    EXPECT_EQ(this->Run(form->cmdFillDocument, {IDOK}),
              QStringList{QStringLiteral("Контроль!: Хозоперация документа не является операцией реформации баланса (тип операции "
                                         "\"САЛЬДО_ВД\" или \"СТОРНО_ВД\"): табличная часть не заполнена.")});
    EXPECT_EQ(form->Document->Rows->RecordCount(), 0);
    tDocumentFixture::SetValue(form->Document->JournalRecord, "_IDHOPER_", cds::Value(0));
    form->ApplicationEvents1Idle();
    EXPECT_EQ(this->Run(form->cmdFillDocument, {IDOK}), QStringList{QStringLiteral("Контроль!: Не выбрана хозоперация!")});
    // An operation without settings: asked, then told.
    const int empty = AddOperation(this->Host(), QStringLiteral("РЕФОРМАЦИЯ_БАЛАНСА"), {{QStringLiteral("TYPEOPER_"), QStringLiteral("САЛЬДО_ВД")}});
    tDocumentFixture::SetValue(form->Document->JournalRecord, "_IDHOPER_", cds::Value(empty));
    form->ApplicationEvents1Idle();
    const QStringList asked = this->Run(form->cmdFillDocument, {IDYES, IDOK});
    ASSERT_FALSE(asked.isEmpty());
    EXPECT_EQ(asked.last(), QStringLiteral("Контроль!: Не заполнен настроечный справочник!"));
    EXPECT_EQ(form->Document->Rows->RecordCount(), 0);
}
