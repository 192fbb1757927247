// The journal of documents window inside the main window while one of its documents is posted,
// from the document's form ("Провести") or from the list: whether the posting succeeds, is refused
// or fails with an exception, no window stays busy afterwards. The journal's tool bar is as it was,
// the journal closes on "Закрыть" and the program ends on "Выход".

#include "tJournalDocFixture.h"

#include "docforms/base/uCustomDocumentForm.h"
#include "docforms/base/uFormDocumentFactory.h"

#include "core/util/uExceptions.h"
#include "core/util/uMessageBox.h"
#include "shell/console/uAppConsole.h"
#include "shell/console/uWindowServices.h"
#include "shell/dialogs/uDnButton.h"
#include "shell/mainwindow/uAppConsoleForm.h"

#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QSet>

#include <functional>

using namespace tJournalDocFixture;
using namespace tDocumentFixture;

namespace {

const QString kFormKey = QStringLiteral("etD0501DocForm");

// The form a subsystem would derive for the goods receipt, with nothing of its own.
class TPlainDocForm : public TCustomDocumentForm
{
public:
    using TCustomDocumentForm::TCustomDocumentForm;
};

enum class TPostFrom { Form, List };
enum class TOutcome { Posted, Refused, Thrown };
enum class TCloseBy { JournalButton, ProgramExit };

struct TCase
{
    const char* Name;
    TPostFrom From;
    TOutcome Outcome;
    TCloseBy Close;
};

void PrintTo(const TCase& c, std::ostream* os)
{
    *os << c.Name;
}

class JournalPostingBusy : public TJournalSuite<false>, public ::testing::WithParamInterface<TCase>
{
protected:
    void SetUp() override
    {
        TJournalSuite<false>::SetUp();
        RegisterDocumentFormClass<TPlainDocForm>(TFormDocumentFactory::ClassOfKey(kFormKey));
        Main = std::make_unique<TAppConsoleForm>();
        // The test runs the idle passes itself.
        Main->ctTimerCheckOptions->stop();
        Main->ctTimerIdle->stop();
        Main->resize(1000, 700);
        Main->show();
    }
    void TearDown() override
    {
        Main.reset();
        QApplication::processEvents();
        TWindowServices* ws = WindowServices();
        ws->ExitRequested = false;
        ws->ctTimerCloseMDIWindow->stop();
        ws->FinishProgram = [] { QApplication::quit(); };
        FormDocumentFactory().Unregister(TFormDocumentFactory::ClassOfKey(kFormKey));
        TJournalSuite<false>::TearDown();
    }

    // The main window's idle passes until nothing is left to do: the queued window states are
    // delivered and the close queue closes its windows one by one.
    void Idle()
    {
        TWindowServices* ws = WindowServices();
        for (int pass = 0; pass < 100; ++pass) {
            Main->DoIdle();
            if (ws->ClosingWindows() || ws->ctTimerCloseMDIWindow->isActive())
                ws->ctTimerCloseMDIWindowTimer();
            QApplication::processEvents();
            QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            if (ws->WindowStateQueue().isEmpty() && !ws->ClosingWindows() && !ws->ctTimerCloseMDIWindow->isActive())
                return;
        }
    }

    template <typename T>
    QPointer<T> Child() const
    {
        for (QMdiSubWindow* sub : Main->ctMdiArea->subWindowList())
            if (auto* w = dynamic_cast<T*>(sub->widget()))
                return w;
        return nullptr;
    }

    // A stored goods receipt; a postable one has an operation whose template makes the row's entry.
    int StoredReceipt(int entity, bool postable)
    {
        const int id = Store({kGoods, QStringLiteral("З-1"), {2024, 3, 5}, entity});
        if (!postable)
            return id;
        const int debit = AccountId(QStringLiteral("84.02")), credit = AccountId(QStringLiteral("84.01"));
        EXPECT_GT(debit, 0);
        EXPECT_GT(credit, 0);
        const int operation = Host().AddRowEntryOperation(kGoods, QStringLiteral("Поступление услуг"), QStringLiteral("ДОК.СУМ."));
        // Services: the rows need no warehouse.
        const QString operations = Console().DataSetByName(QStringLiteral("СПРАВОЧНИК.ОПЕРАЦИИ"))->TableName;
        Host().Exec(QStringLiteral("UPDATE %1 SET ISUSLUGA_ = '1' WHERE ID_ = %2").arg(operations).arg(operation));
        Console().RefreshCachedDataSets();
        TDocument doc(nullptr, kGoods, id, true, false);
        SetValue(doc.JournalRecord, "_IDHOPER_", cds::Value(operation));
        doc.Rows->Edit();
        doc.Rows->SetFieldValue(QStringLiteral("_IDACCBS_"), cds::Value(debit));
        doc.Rows->SetFieldValue(QStringLiteral("_IDACCKS_"), cds::Value(credit));
        doc.Rows->Post();
        EXPECT_TRUE(doc.ApplyDocument());
        return id;
    }

    // The journal's commands that are enabled, its idle step run first.
    static QSet<QString> EnabledCommands(TJournalDocForm* journal)
    {
        journal->ApplicationEvents1Idle();
        QSet<QString> names;
        for (QAction* a : journal->StateActions())
            if (a->isEnabled())
                names << a->objectName();
        return names;
    }

    std::unique_ptr<TAppConsoleForm> Main;
};

TEST_P(JournalPostingBusy, NoWindowStaysBusyAndTheProgramEnds)
{
    const TCase& c = GetParam();
    const int entity = NewEntity(QStringLiteral("ЗН-"));
    const int id = StoredReceipt(entity, c.Outcome == TOutcome::Posted);
    Console().DefaultLegalEntityId = entity;
    auto* aggregate = new TJournalDoc(nullptr, QString(), true, false);
    ASSERT_TRUE(aggregate->ShowForm(false, -1, QString()));
    QPointer<TJournalDocForm> journal = Child<TJournalDocForm>();
    ASSERT_TRUE(journal);
    Idle();
    ASSERT_TRUE(journal->Journal->MainDataSet->LocateRecord(QStringLiteral("_ID_"), cds::Value(id), false, cds::LocateDefault));
    QSet<QString> before = EnabledCommands(journal);
    ASSERT_TRUE(before.contains(QStringLiteral("cmdRefresh")));
    ASSERT_TRUE(before.contains(QStringLiteral("cmdPrint")));
    // What the document's state decides is not compared.
    for (const char* byState : {"cmdDelete", "cmdUploadDoc"})
        before.remove(QString::fromLatin1(byState));

    // The posting fails with an exception once it runs: the journal window is busy by then.
    bool armed = c.Outcome == TOutcome::Thrown;
    Console().WriteRightHook = [&armed, journal](const QString&) {
        if (armed && journal && !journal->CanClose) {
            armed = false;
            throw EDnError(QStringLiteral("Сбой при проведении"));
        }
        return true;
    };

    // "Провести" in the form opened with F4, or the list's own command, which asks first.
    QPointer<TPlainDocForm> form;
    std::function<void()> post = [journal] { journal->cmdMakeActions->trigger(); };
    if (c.From == TPostFrom::Form) {
        journal->cmdEdit->trigger();
        form = Child<TPlainDocForm>();
        ASSERT_TRUE(form);
        Idle();
        form->ApplicationEvents1Idle();
        ASSERT_TRUE(form->ctBitBtnPost->isEnabled());
        post = [form] { form->ctBitBtnPost->click(); };
    }
    {
        TScriptedMessageBoxes boxes;
        QStringList expected;
        if (c.From == TPostFrom::List) {
            boxes.Queue(IDYES);
            expected << QStringLiteral("Провести документ?");
        }
        if (c.Outcome == TOutcome::Refused) {
            boxes.Queue(IDOK);
            expected << QStringLiteral("У документа не выбрана хоз.операция!");
        }
        if (c.Outcome == TOutcome::Thrown)
            EXPECT_THROW(post(), EDnError);
        else
            post();
        QStringList asked;
        for (const auto& a : boxes.Asked())
            asked << a.Text;
        EXPECT_EQ(asked.join(QLatin1Char('|')).toStdString(), expected.join(QLatin1Char('|')).toStdString());
    }
    Idle();
    if (c.From == TPostFrom::Form) {
        EXPECT_EQ(bool(form), c.Outcome != TOutcome::Posted) << "a posted document's form closes itself";
        // The user closes a form left open.
        if (form) {
            form->ctBitBtnCancel->click();
            Idle();
            EXPECT_FALSE(form) << "the form closes on \"Закрыть\"";
        }
    }
    EXPECT_FALSE(armed) << "the posting ran";
    EXPECT_EQ(Stored(id, QStringLiteral("ISPOST_")).toStdString(), c.Outcome == TOutcome::Posted ? "1" : "0");
    Console().WriteRightHook = nullptr;

    ASSERT_TRUE(journal);
    const QSet<QString> after = EnabledCommands(journal);
    EXPECT_TRUE(after.contains(before)) << "disabled after the posting: "
                                        << QStringList((before - after).values()).join(QLatin1Char(' ')).toStdString();

    if (c.Close == TCloseBy::JournalButton) {
        journal->ctBitBtnCancel->click();
        Idle();
        EXPECT_FALSE(journal) << "the journal closes on \"Закрыть\"";
        return;
    }
    int finished = 0;
    WindowServices()->FinishProgram = [&finished] { ++finished; };
    {
        TScriptedMessageBoxes boxes({IDYES});
        Main->Action(QStringLiteral("cmdFileExit"))->trigger();
        ASSERT_EQ(boxes.Asked().size(), 1u);
        EXPECT_EQ(boxes.Asked()[0].Text, QStringLiteral("Завершить работу программы?"));
    }
    Idle();
    EXPECT_FALSE(journal) << "every window closes on \"Выход\"";
    EXPECT_EQ(finished, 1) << "the program is told to end";
    // Ending the program closes the main window, which agrees once its windows are gone.
    Main->close();
    EXPECT_FALSE(Main->isVisible());
}

const TCase kCases[] = {
    {"PostedInTheForm", TPostFrom::Form, TOutcome::Posted, TCloseBy::JournalButton},
    {"PostedInTheFormThenExit", TPostFrom::Form, TOutcome::Posted, TCloseBy::ProgramExit},
    {"RefusedInTheForm", TPostFrom::Form, TOutcome::Refused, TCloseBy::ProgramExit},
    {"ThrownInTheForm", TPostFrom::Form, TOutcome::Thrown, TCloseBy::JournalButton},
    {"PostedFromTheList", TPostFrom::List, TOutcome::Posted, TCloseBy::ProgramExit},
    {"ThrownFromTheList", TPostFrom::List, TOutcome::Thrown, TCloseBy::JournalButton},
};

INSTANTIATE_TEST_SUITE_P(Postings, JournalPostingBusy, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<TCase>& info) { return std::string(info.param.Name); });

}  // namespace
