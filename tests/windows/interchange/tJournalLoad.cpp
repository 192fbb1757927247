// "Загрузить" and "Выгрузить" in the journal of imported documents, offscreen: the file chosen in the journal's
// file dialog, the new document written with its rows and the journal standing on it, the
// unknown codes named in the message list, and a malformed file told in a message with nothing
// written.

#include "tInterchangeFixture.h"
#include "tJournalDocFixture.h"

#include "core/references/uReferenceServices.h"
#include "core/util/uMessageBox.h"
#include "core/util/uTextUtils.h"
#include "shell/dialogs/uChoiceDialogs.h"
#include "shell/dialogs/uDnButton.h"
#include "engine/interchange/uUpLoadDocument.h"
#include "shell/console/uAppConsole.h"
#include "windows/interchange/uInterchangeRegistration.h"
#include "windows/journals/uInterchange.h"
#include "windows/references/uReferenceForm.h"
#include "tScreenshots.h"

#include <QAction>
#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QLineEdit>
#include <QListWidget>
#include <QElapsedTimer>
#include <QTimer>

using namespace tDocumentFixture;
using namespace tInterchangeFixture;
using namespace tJournalDocFixture;

namespace {

// Each test opens its journal window under this configuration name and stops at ASSERT_TRUE(form)
// when no window comes back. What a load has stored is counted elsewhere: the tests count and list
// rows of "ЖУРНАЛ.ДОКУМЕНТЫ", so a check on the number of documents does not depend on what this
// window shows.
const QString kImport = QStringLiteral("ЖУРНАЛ.ДОКУМЕНТЫ_ИМПОРТА");

// One body of tests for two storages: the flag goes unchanged to TJournalSuite, and the aliases
// below give it names, false for Fb and true for Dbf. A test arms ChooseInTheDialog first and only
// then triggers cmdLoad, because trigger does not return until the file dialog has been answered
// and the load is over. The results can therefore be checked on the very next line: the current
// row, the stored rows, and the monitor lines gathered in Messages. The base is a dependent
// template, so the code reaches its members through this->.
template <bool Dbf>
class JournalLoad : public TJournalSuite<Dbf>
{
protected:
    // Googletest makes a new fixture object for each test and calls this before the test body, so
    // Messages starts empty each time. The order matters: the base comes first because the host is
    // used afterwards, and the monitor hook comes last, so that only lines sent after the
    // preparation are collected.
    void SetUp() override
    {
        // The override hides the base version and googletest calls only the override, so the base
        // has to be called by name. It stands first because PrepareBooksOnce and the hook below
        // both work on this->Host().
        TJournalSuite<Dbf>::SetUp();
        // The program's own file dialog, never one the desktop would put up over the test.
        QCoreApplication::setAttribute(Qt::AA_DontUseNativeDialogs, true);
        // Called before each test, and before the monitor hook is set, so anything the preparation
        // reports stays out of Messages. The books that only one test needs are prepared in that
        // test's own body instead: PrepareAppropriationBooks for the appropriations search and
        // PrepareDebtBooks for the debts workbook.
        PrepareBooksOnce(this->Host());
        // Repeated for each test, in step with TearDown, which sets two load routes to null after
        // each one. A registration made once for the whole suite could not keep those routes
        // filled beyond the first test. It has to be done before a test triggers cmdLoad.
        RegisterInterchangeLoader();
        this->Host().MonitorHook = [this](const QString& line) { Messages << line; };
    }
    // Googletest runs this after the test body even when an ASSERT_ has left the body early, so
    // what is undone here is undone on that path too. A statement at the end of a test body does
    // not have that property. A new hook or route that SetUp installs should be cleared here,
    // above the call to the base.
    void TearDown() override
    {
        // The lambda in the hook points at this fixture, which is destroyed soon after TearDown. A
        // monitor line arriving later would be appended to a Messages list that no longer exists.
        // Clearing the hook before the base TearDown also keeps lines sent during the base's own
        // cleanup out of the list.
        this->Host().MonitorHook = nullptr;
        ::TLoadDocument::Route() = nullptr;
        // This is a different class from the one in the line above: the leading :: there picks the
        // global TLoadDocument, while this one belongs to the namespace Interchange. Both
        // functions are called without an object and give back a reference to the stored route,
        // which is why the call can stand on the left of an assignment. The routes are shared by
        // the whole test program, so one left set would carry over into the next test and into the
        // other storage's suite.
        Interchange::TLoadDocument::OpenFormRoute() = nullptr;
        // Goes last, the mirror of SetUp: the lines above still use this->Host(), so the base must
        // not take down its part before them.
        TJournalSuite<Dbf>::TearDown();
    }

public:
    // Filled by the monitor hook from SetUp and emptied by nobody during a test, so a test that
    // loads two files gathers the lines of both loads here. The checks join the list with line
    // breaks and look for a piece of text with contains, which means that extra lines and their
    // order do not matter. A check that something was not reported would have to allow for lines
    // left by an earlier load in the same test.
    QStringList Messages;
    // Chooses the file in the file dialog the journal opens, as a user would.
    void ChooseInTheDialog(const QString& file)
    {
        // Allocated on the heap without a parent because this function returns before the dialog
        // exists. A local timer would be destroyed on return and would never tick. From here on
        // the timer belongs to its own lambda, which disposes of it once the dialog has been
        // found. The debts test can use a local QTimer because there the whole load runs inside
        // the timer's scope.
        auto* timer = new QTimer;
        // The timer repeats, since nobody can tell on which tick the dialog will be up. If the
        // dialog becomes visible 50 ms after the start, the ticks at about 20 and 40 ms find
        // nothing and the one at about 60 ms answers it. A single shot would miss any dialog that
        // opens later than its one tick.
        timer->setInterval(20);
        // Both captures are copies, and they have to be. The callers pass the temporary that
        // filePath returns, which is gone when the calling statement ends, long before the first
        // tick; a capture by reference would read a dead string. The timer pointer is copied for
        // the same reason, being a local of this function. The lambda runs in the thread of the
        // timer, inside the event loop that the open dialog keeps turning while cmdLoad->trigger()
        // is still waiting.
        QObject::connect(timer, &QTimer::timeout, [timer, file] {
            // Set to null anew on each tick, so nothing found on an earlier tick is carried over.
            // Null after the loop means that no file dialog is on the screen yet.
            QFileDialog* dialog = nullptr;
            // The list of top-level widgets also holds the other windows of the program and
            // windows that exist but are hidden. The cast gives null for anything that is not a
            // file dialog, and d is tested before isVisible is called on it. The visibility test
            // leaves out a dialog that has been created but not yet shown, or closed but not yet
            // destroyed. There is no break, so with several visible dialogs the last in the list
            // would be taken.
            for (QWidget* w : QApplication::topLevelWidgets())
                if (auto* d = qobject_cast<QFileDialog*>(w); d && d->isVisible())
                    dialog = d;
            // Leaves the timer running, so the search is made again on the next tick. Everything
            // below this point happens once per call of ChooseInTheDialog.
            if (!dialog)
                return;
            // Stopped before the dialog is touched, because the load goes on after the dialog
            // closes and may open windows with event loops of their own, such as message boxes,
            // the choice of a counterparty or the list of years. A timer still ticking there would
            // go on looking for dialogs and answer the next file dialog with the same file. One
            // call thus answers exactly one dialog, and a test that loads twice calls the function
            // again before the second trigger.
            timer->stop();
            // This code runs inside the timer's own timeout signal, so the timer must not be
            // destroyed on the spot. With deleteLater the object goes when control is back in the
            // event loop. The lines below use only the dialog and the file, no longer the timer.
            timer->deleteLater();
            // Set for each call, because the dialog opens in a folder of the program's choosing
            // and the tests take their files through both FixtureFiles() and StatementFiles(). It
            // comes before the name is entered, since the bare file name put into the edit below
            // only makes sense relative to this folder.
            dialog->setDirectory(QFileInfo(file).absolutePath());
            // Takes the full path, so it names the same file as the folder above and the edit
            // below together. The folder's listing is filled in the background and may not have
            // the entry at this moment, which is why the name is also typed in the next step
            // instead of relying on the selection alone.
            dialog->selectFile(file);
            // The line edit is a child of Qt's own dialog and is found by its object name, so this
            // step works only with the widget dialog that SetUp asks for through
            // AA_DontUseNativeDialogs. When there is no such child, findChild gives null and the
            // step is skipped. The text is the name without its folder: for a path ending in
            // "/payments.txt" it is "payments.txt".
            if (auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit")))
                name->setText(QFileInfo(file).fileName());
            // The choice as the dialog's "Открыть" gives it back, without the dialog's own checks
            // of the folder's listing, which runs in a thread of its own.
            static_cast<QDialog*>(dialog)->done(QDialog::Accepted);
        });
        // Returns at once; nothing is chosen until an event loop delivers the first tick. The call
        // therefore has to stand before cmdLoad->trigger(), as it does in the tests. Placed after
        // it, the call would not be reached while the dialog waits for an answer.
        timer->start();
    }
};

using JournalLoadFb = JournalLoad<false>;
using JournalLoadDbf = JournalLoad<true>;

}  // namespace

// A macro, so that the same tests are written out for each storage. The amount 2147483648.00 is
// one above the largest signed 32-bit integer, so a sum squeezed through an int would show. The
// malformed file must leave the count at before + 1, the number after the good load. In the
// appropriations test the captions already seen tell a new choice window from one still closing;
// the window with "Лицей" is chosen, so row 5 gets that counterparty's id, and the other is
// closed, so its name is only reported in Messages.
#define JOURNAL_LOAD_TESTS(Suite)                                                                                      \
    TEST_F(Suite, TheChosenTreasuryFileBecomesADocumentTheJournalStandsOn)                                            \
    {                                                                                                                  \
        const int entity = this->NewEntity(QStringLiteral("ЗАГР-"));                                                  \
        this->Console().DefaultLegalEntityId = entity;                                                                 \
        TStoredDoc earlier{kPayments, QStringLiteral("П-1"), QDate::currentDate(), entity};                            \
        const int first = this->Store(earlier);                                                                        \
        QPointer<TJournalDocForm> form = this->Open(kImport);                                                          \
        ASSERT_TRUE(form);                                                                                             \
        ASSERT_TRUE(form->Journal->LocateRecord(QStringLiteral("_ID_"), cds::Value(first)));                          \
        const int before = CountTableRows(QStringLiteral("ЖУРНАЛ.ДОКУМЕНТЫ"), QString());           \
        this->ChooseInTheDialog(FixtureFiles().filePath(QStringLiteral("payments.txt")));                             \
        {                                                                                                              \
            TScriptedMessageBoxes boxes;                                                                               \
            form->cmdLoad->trigger();                                                                                  \
            EXPECT_TRUE(boxes.Asked().empty());                                                                        \
        }                                                                                                              \
        EXPECT_EQ(CountTableRows(QStringLiteral("ЖУРНАЛ.ДОКУМЕНТЫ"), QString()), before + 1);      \
        const int loaded = form->CurrentId();                                                                          \
        ASSERT_NE(loaded, first) << "the journal stands on the new document";                                         \
        EXPECT_EQ(this->ListedIds(form).count(loaded), 1);                                                             \
        const QStringList rows = StoredPaymentRowsOf(this->Host(), *this->Db, loaded);                  \
        ASSERT_EQ(rows.size(), 7);                                                                                     \
        EXPECT_TRUE(rows[1].startsWith("2|15|5.2.2007|20366Ц12340|")) << rows[1].toStdString();                       \
        EXPECT_EQ(rows[4].section('|', 5, 5), "2147483648.00");                                                        \
        EXPECT_TRUE(this->Messages.join('\n').contains("строка 10: код \"976\" не найден в справочнике \"СПРАВОЧНИК.ППП\"")) \
            << this->Messages.join('\n').toStdString();                                                                \
        EXPECT_EQ(this->Stored(loaded, QStringLiteral("IDURL_")).toInt(), entity);                                     \
        if (qEnvironmentVariableIsSet("DN_INTERCHANGE_SCREENSHOT"))                                                   \
            form->window()->grab().save(qEnvironmentVariable("DN_INTERCHANGE_SCREENSHOT") + "_" + this->Db->Kind + ".png"); \
                                                                                                                       \
        /* a malformed file: the reason in the message, nothing written */                                           \
        this->ChooseInTheDialog(FixtureFiles().filePath(QStringLiteral("bad_amount.txt")));                           \
        {                                                                                                              \
            TScriptedMessageBoxes boxes({IDOK});                                                                       \
            form->cmdLoad->trigger();                                                                                  \
            ASSERT_EQ(boxes.Asked().size(), 1u);                                                                       \
            EXPECT_EQ(boxes.Asked()[0].Text, QStringLiteral("В ходе загрузки произошла ошибка\r\nФайл \"bad_amount.txt\", строка 4: " \
                                                            "сумма \"12.50\" не является целым числом копеек"));      \
        }                                                                                                              \
        EXPECT_EQ(CountTableRows(QStringLiteral("ЖУРНАЛ.ДОКУМЕНТЫ"), QString()), before + 1);      \
        form->close();                                                                                                 \
    }                                                                                                                  \
                                                                                                                       \
    TEST_F(Suite, AChosenStatementWorkbookBecomesAStatementDocument)                                                  \
    {                                                                                                                  \
        const int entity = this->NewEntity(QStringLiteral("СПР-"));                                                   \
        this->Console().DefaultLegalEntityId = entity;                                                                 \
        TStoredDoc earlier{kStatement, QStringLiteral("С-1"), QDate::currentDate(), entity};                           \
        const int first = this->Store(earlier);                                                                        \
        QPointer<TJournalDocForm> form = this->Open(kImport);                                                          \
        ASSERT_TRUE(form);                                                                                             \
        ASSERT_TRUE(form->Journal->LocateRecord(QStringLiteral("_ID_"), cds::Value(first)));                          \
        this->ChooseInTheDialog(StatementFiles().filePath(QStringLiteral("statement.xls")));                          \
        {                                                                                                              \
            TScriptedMessageBoxes boxes;                                                                               \
            form->cmdLoad->trigger();                                                                                  \
            EXPECT_TRUE(boxes.Asked().empty());                                                                        \
        }                                                                                                              \
        const int loaded = form->CurrentId();                                                                          \
        ASSERT_NE(loaded, first) << "the journal stands on the new document";                                         \
        const QStringList rows = StoredColumns(this->Host(), *this->Db, QStringLiteral("DOCT2201"), loaded,            \
                                               {"NPP_", "LS_", "SUM_", "SUMFIN_", "SUMKR_", "SUMKRVOST_"});            \
        EXPECT_EQ(rows, QStringList({"1|031245|1000.50|900.00|350.25|50.00", "2|031245|1234.56|1234.50|10.10|0.00",   \
                                     "3|031245|-7.25|0.00|0.00|0.00"}));                                               \
        EXPECT_EQ(this->Stored(loaded, QStringLiteral("IDURL_")).toInt(), entity);                                     \
        EXPECT_TRUE(this->Messages.join('\n').contains("строка 11: лист \"Справка\": сумма \"12,5,0\" не является числом")) \
            << this->Messages.join('\n').toStdString();                                                                \
        form->close();                                                                                                 \
    }                                                                                                                  \
                                                                                                                       \
    TEST_F(Suite, TheAppropriationsSearchOpensTheCounterpartiesWindowCaptionedWithTheNameAndArticle)                   \
    {                                                                                                                  \
        const TAppropriationBooks books = PrepareAppropriationBooks(this->Host());                                     \
        const TReferenceFormFactory previous = SetReferenceFormFactory(nullptr);                                       \
        TReferenceForm::Register();                                                                                    \
        TStoredDoc earlier{kAppropriations, QStringLiteral("А-1"), QDate::currentDate(), 0};                            \
        const int first = this->Store(earlier);                                                                        \
        QPointer<TJournalDocForm> form = this->Open(kImport);                                                          \
        ASSERT_TRUE(form);                                                                                             \
        ASSERT_TRUE(form->Journal->LocateRecord(QStringLiteral("_ID_"), cds::Value(first)));                          \
        /* the choice windows as the user sees them: the lyceum chosen where the window stands, the other closed */ \
        QStringList captions;                                                                                          \
        QElapsedTimer waited;                                                                                          \
        waited.start();                                                                                                \
        auto* timer = new QTimer;                                                                                      \
        timer->setInterval(20);                                                                                        \
        QObject::connect(timer, &QTimer::timeout, [&] {                                                                \
            for (QWidget* w : QApplication::allWidgets()) {                                                            \
                auto* choice = qobject_cast<TReferenceForm*>(w);                                                       \
                /* a window is known by its caption: a freed window's address may come again */                      \
                if (!choice || !choice->isVisible() || !choice->windowTitle().contains("поиск"))                      \
                    continue;                                                                                          \
                if (captions.contains(choice->windowTitle())) {                                                        \
                    if (waited.elapsed() > 60000) {                                                                    \
                        ADD_FAILURE() << "a choice window stayed open";                                                \
                        choice->close();                                                                               \
                    }                                                                                                  \
                    continue;                                                                                          \
                }                                                                                                      \
                captions << choice->windowTitle();                                                                     \
                if (qEnvironmentVariableIsSet("DN_INTERCHANGE_SCREENSHOT") && captions.size() == 1)                   \
                    choice->window()->grab().save(qEnvironmentVariable("DN_INTERCHANGE_SCREENSHOT") + "_choice_" + this->Db->Kind + ".png"); \
                if (captions.size() == 1)                                                                              \
                    SaveCaptionedScreenshot(choice->window(), "appropriations-choice-" + this->Db->Kind + ".png");     \
                if (choice->windowTitle().contains("Лицей"))                                                           \
                    choice->cmdChooseExecute();                                                                        \
                else                                                                                                   \
                    choice->close();                                                                                   \
                return;                                                                                                \
            }                                                                                                          \
        });                                                                                                            \
        timer->start();                                                                                                \
        this->ChooseInTheDialog(StatementFiles().filePath(QStringLiteral("appropriations.xls")));                     \
        {                                                                                                              \
            TScriptedMessageBoxes boxes({IDYES});                                                                      \
            form->cmdLoad->trigger();                                                                                  \
        }                                                                                                              \
        timer->stop();                                                                                                 \
        delete timer;                                                                                                  \
        SetReferenceFormFactory(previous);                                                                             \
        ASSERT_EQ(captions.size(), 2) << captions.join('\n').toStdString();                                          \
        EXPECT_TRUE(captions[0].endsWith(" поиск \"Лицей № 99\" (4529901) [выберите элемент]")) << captions[0].toStdString(); \
        EXPECT_TRUE(captions[1].endsWith(" поиск \"Неизвестное учреждение\" (4529901) [выберите элемент]")) << captions[1].toStdString(); \
        const int loaded = form->CurrentId();                                                                          \
        ASSERT_NE(loaded, first) << "the journal stands on the new document";                                         \
        const QStringList rows = StoredColumns(this->Host(), *this->Db, QStringLiteral("DOCT2208"), loaded, {"NPP_", "IDKAG_", "LS_"}); \
        EXPECT_TRUE(rows.contains("5|" + QString::number(books.Lyceum) + "|03245000042")) << rows.join('\n').toStdString(); \
        EXPECT_TRUE(this->Messages.join('\n').contains("03245000052=Неизвестное учреждение"));                        \
        form->close();                                                                                                 \
    }

// The year of a debts workbook's month documents asked in the choice list the program shows, the
// current year proposed: the year chosen dates the documents, a closed list loads nothing.
#define JOURNAL_DEBTS_TESTS(Suite)                                                                                     \
    TEST_F(Suite, TheDebtsWorkbookAsksTheYearOfItsMonthDocumentsProposingTheCurrentOne)                               \
    {                                                                                                                  \
        PrepareDebtBooks(this->Host());                                                                                \
        /* the list as the program wires it into the console */                                                      \
        this->Console().ChooseValueHook = [](const QStringList& lines, const QString& caption, int) {                  \
            return ChooseValueFromList(lines, false, 0, caption).toString();                                           \
        };                                                                                                             \
        TStoredDoc earlier{kDebts, QStringLiteral("Д-1"), QDate::currentDate(), 0};                                    \
        const int first = this->Store(earlier);                                                                        \
        QPointer<TJournalDocForm> form = this->Open(kImport);                                                          \
        ASSERT_TRUE(form);                                                                                             \
        ASSERT_TRUE(form->Journal->LocateRecord(QStringLiteral("_ID_"), cds::Value(first)));                          \
        const int now = QDate::currentDate().year();                                                                   \
        const int year = now - 2;                                                                                      \
        struct TShown { QString Caption, Proposed; QStringList Years; };                                               \
        QList<TShown> shown;                                                                                           \
        bool choose = true;                                                                                            \
        QTimer timer;                                                                                                  \
        timer.setInterval(20);                                                                                         \
        QObject::connect(&timer, &QTimer::timeout, [&] {                                                               \
            for (QWidget* w : QApplication::topLevelWidgets()) {                                                       \
                auto* list = qobject_cast<TChoiceListBoxForm*>(w);                                                     \
                if (!list || !list->isVisible())                                                                       \
                    continue;                                                                                          \
                TShown s{list->windowTitle(), list->ctListBox->currentItem() ? list->ctListBox->currentItem()->text() : QString(), {}}; \
                for (int i = 0; i < list->ctListBox->count(); ++i)                                                     \
                    s.Years << list->ctListBox->item(i)->text();                                                       \
                shown << s;                                                                                            \
                if (choose) {                                                                                          \
                    list->ctListBox->setCurrentRow(int(s.Years.indexOf(QString::number(year))));                       \
                    list->ctBitBtnChoose->click();                                                                     \
                } else {                                                                                               \
                    list->ctBitBtnExit->click();                                                                       \
                }                                                                                                      \
                return;                                                                                                \
            }                                                                                                          \
        });                                                                                                            \
        timer.start();                                                                                                 \
        this->ChooseInTheDialog(StatementFiles().filePath(QStringLiteral("debts.xls")));                              \
        {                                                                                                              \
            TScriptedMessageBoxes boxes({IDNO, IDCANCEL});                                                             \
            form->cmdLoad->trigger();                                                                                  \
            EXPECT_EQ(boxes.Asked().size(), 2u) << "the two unknown suppliers";                                       \
        }                                                                                                              \
        ASSERT_EQ(shown.size(), 1);                                                                                    \
        EXPECT_EQ(shown[0].Caption, QStringLiteral("Год документов задолженности"));                                  \
        EXPECT_EQ(shown[0].Proposed, QString::number(now));                                                            \
        EXPECT_TRUE(shown[0].Years.contains(QString::number(year))) << shown[0].Years.join(' ').toStdString();        \
        const auto made = [&] {                                                                                        \
            TDnDataSet set(nullptr, QStringLiteral("ЖУРНАЛ.ДОКУМЕНТЫ"));                                              \
            set.AddCondition(QStringLiteral("IDCODE_ = %1 AND ID_ > %2").arg(this->Host().KindId(kDebts)).arg(first), true); \
            EXPECT_TRUE(set.Open());                                                                                   \
            QStringList dates;                                                                                         \
            for (set.ctClientDataSet1->First(); !set.ctClientDataSet1->Eof(); set.ctClientDataSet1->Next())           \
                dates << set.GetFieldValue(QStringLiteral("_DOCDATE_")).toDate().toString(QStringLiteral("dd.MM.yyyy")); \
            dates.sort();                                                                                              \
            return dates;                                                                                              \
        };                                                                                                             \
        QStringList expected;                                                                                          \
        for (const int month : {1, 2, 3, 4, 12})                                                                       \
            expected << QDate(year, month, QDate(year, month, 1).daysInMonth()).toString(QStringLiteral("dd.MM.yyyy")); \
        expected.sort();                                                                                               \
        EXPECT_EQ(made(), expected) << "the month documents of the year chosen";                                      \
                                                                                                                       \
        /* the list closed: nothing is loaded, and the reason is told */                                             \
        choose = false;                                                                                                \
        this->ChooseInTheDialog(StatementFiles().filePath(QStringLiteral("debts.xls")));                              \
        {                                                                                                              \
            TScriptedMessageBoxes boxes({IDOK});                                                                       \
            form->cmdLoad->trigger();                                                                                  \
            ASSERT_EQ(boxes.Asked().size(), 1u);                                                                       \
            EXPECT_TRUE(boxes.Asked()[0].Text.endsWith(QStringLiteral("Загрузка отменена: не выбран год документов")))  \
                << boxes.Asked()[0].Text.toStdString();                                                                \
        }                                                                                                              \
        timer.stop();                                                                                                  \
        EXPECT_EQ(shown.size(), 2);                                                                                    \
        EXPECT_EQ(made(), expected);                                                                                   \
        form->close();                                                                                                 \
    }

// "Выгрузить" of the journal: a posted estimate of an institution written by the exchange file
// writer into the folder chosen, the message naming the folder and the file.
#define JOURNAL_UPLOAD_TESTS(Suite)                                                                                    \
    TEST_F(Suite, APostedEstimateIsUploadedFromTheJournal)                                                            \
    {                                                                                                                  \
        SetOrgType(this->Host(), 1);                                                                                   \
        const int entity = this->Host().AddRow(QStringLiteral("СПРАВОЧНИК.ЮРЛИЦА"), {{"CODE_", "ВЫГР"}, {"DESCR_", "ВЫГР"}, \
                                                                                  {"CODEVSO_", "0789"}, {"ELEMENT_", "1"}}); \
        this->Console().RefreshCachedDataSets();                                                                       \
        TStoredDoc estimate{QStringLiteral("ДИ_ФР_СМЕТА"), QStringLiteral("С-9"), QDate(2024, 3, 5), entity};          \
        estimate.Sum = 12.5;                                                                                           \
        estimate.Posted = QStringLiteral("1");                                                                         \
        const int id = this->Store(estimate);                                                                          \
        QTemporaryDir out;                                                                                             \
        Interchange::TUpLoadDocument::ChooseFolderRoute() = [&out](const QString&, const QString&, bool* cancelled) {   \
            *cancelled = false;                                                                                        \
            return out.path();                                                                                         \
        };                                                                                                             \
        QPointer<TJournalDocForm> form = this->Open(kImport);                                                          \
        ASSERT_TRUE(form);                                                                                             \
        ASSERT_TRUE(form->Journal->LocateRecord(QStringLiteral("_ID_"), cds::Value(id)));                             \
        form->ApplicationEvents1Idle();                                                                                \
        ASSERT_TRUE(form->cmdUploadDoc->isEnabled());                                                                  \
        {                                                                                                              \
            TScriptedMessageBoxes boxes({IDOK});                                                                       \
            form->cmdUploadDoc->trigger();                                                                             \
            ASSERT_EQ(boxes.Asked().size(), 1u);                                                                       \
            EXPECT_EQ(boxes.Asked()[0].Text, QStringLiteral("Документ успешно выгружен!\r\n") + out.path() + QStringLiteral("/FR240305.0789")); \
        }                                                                                                              \
        QFile file(QDir(out.path()).filePath(QStringLiteral("FR240305.0789")));                                       \
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));                                                                  \
        const QString text = Win1251ToStr(file.readAll());                                                            \
        EXPECT_TRUE(text.contains(QStringLiteral("\r\nКодУчр=0789\r\n&&&\r\nИДФОРМЫ=2204\r\n"))) << text.toStdString(); \
        EXPECT_TRUE(text.endsWith(QStringLiteral("###\r\nSUMVB=0.00\r\nСУММА=12.50\r\n@@@\r\n$$$\r\n"))) << text.toStdString(); \
        Interchange::TUpLoadDocument::ChooseFolderRoute() = nullptr;                                                   \
        SetOrgType(this->Host(), 0);                                                                                   \
        form->close();                                                                                                 \
    }

// TEST_F builds a class name out of the suite name, so it needs the plain aliases and cannot take
// JournalLoad<false>. The upload test sets the organisation type to 1 and back to 0 at its end,
// and it is registered before the load tests of the same suite. Its expected file name
// FR240305.0789 combines the date 05.03.2024, written as 240305, with the entity's CODEVSO_
// "0789". The debts test expects the last day of months 1, 2, 3, 4 and 12 of the year two before
// the current one, with daysInMonth giving 29 for February in a leap year.
JOURNAL_UPLOAD_TESTS(JournalLoadFb)
JOURNAL_UPLOAD_TESTS(JournalLoadDbf)

JOURNAL_LOAD_TESTS(JournalLoadFb)
JOURNAL_LOAD_TESTS(JournalLoadDbf)

JOURNAL_DEBTS_TESTS(JournalLoadFb)
JOURNAL_DEBTS_TESTS(JournalLoadDbf)
