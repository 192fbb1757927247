// The object runner: numbers to keys, window names, freeing, objects not yet installed.
#include "tMainWindowFixture.h"

#include "core/util/uSystemInfo.h"
#include "shell/mainwindow/uMDIFormFactory.h"
#include "shell/mainwindow/uObjectOpeners.h"

#include <QAction>
#include <QMdiArea>

using namespace tMainWindow;

TEST_F(MainWindowTest, ReferenceBookOpensOnceUnderItsWindowName)
{
    TKindLog& log = NewLog();
    RegisterFakeKind(QStringLiteral("TReference"), log);
    // The runner gets only the number 12; the key expected in the request below can be found only
    // through this catalogue entry.
    Services.CatalogueIds.insert(QStringLiteral("СПРАВОЧНИК.ФОРМЫ_ПЕЧАТИ"), 12);
    TScriptedMessageBoxes answers;
    RunReferenceByNumber(Window.get(), 12, 7);
    // The second call must find the open window by its name: the log still holds one creation and
    // the page control one tab.
    RunReferenceByNumber(Window.get(), 12, 7);
    EXPECT_EQ(ChildNames(), QStringList{QStringLiteral("REF_12_")});
    // An ASSERT, because the lines below index the first request.
    ASSERT_EQ(log.Created, QStringList{QStringLiteral("СПРАВОЧНИК.ФОРМЫ_ПЕЧАТИ")});
    EXPECT_EQ(log.Requests[0].WindowName, QStringLiteral("REF_12_"));
    EXPECT_EQ(log.Requests[0].ImageIndex, 7);
    EXPECT_EQ(log.Requests[0].Key, QStringLiteral("СПРАВОЧНИК.ФОРМЫ_ПЕЧАТИ"));
    EXPECT_TRUE(log.Requests[0].GridLookups);
    EXPECT_FALSE(log.Requests[0].AllLookups);
    EXPECT_EQ(Window->ctPageControl->count(), 1);
}

TEST_F(MainWindowTest, CommandsPassTheirNumbersToTheRunner)
{
    // One log for each kind, so a command that reaches the wrong runner shows up as a missing
    // entry in the log its row names.
    TKindLog& books = NewLog();
    TKindLog& journals = NewLog();
    TKindLog& reports = NewLog();
    TKindLog& registers = NewLog();
    RegisterFakeKind(QStringLiteral("TReference"), books);
    RegisterFakeKind(QStringLiteral("TJournalDoc"), journals);
    RegisterFakeKind(QStringLiteral("TDNReport"), reports);
    RegisterFakeKind(QStringLiteral("TRegister"), registers);
    Services.CatalogueIds.insert(QStringLiteral("СПРАВОЧНИК.ВНА"), 101);
    Services.CatalogueIds.insert(QStringLiteral("СПРАВОЧНИК.ГРУППЫ_ПОЛЬЗОВАТЕЛЕЙ"), 25);
    // One answer for each of the four rows with an empty key; the other rows open something and
    // ask nothing.
    TScriptedMessageBoxes answers({IDOK, IDOK, IDOK, IDOK});
    struct Row
    {
        const char* command;
        TKindLog* log;
        const char* key;   // empty: nothing opens, and the user is told so by the command's caption
    };
    // The digits of a command are the number its runner gets: cmdRunDir0101 finds the catalogue
    // entry 101 and cmrRunDir0025 the entry 25, while no entry is added here for 504.
    const Row rows[] = {
        {"cmdRunDir0101", &books, "СПРАВОЧНИК.ВНА"},
        {"cmrRunDir0025", &books, "СПРАВОЧНИК.ГРУППЫ_ПОЛЬЗОВАТЕЛЕЙ"},
        {"cmdRunDir0504", &books, ""},
        {"cmdJurDoc0303", &journals, "ЖУРНАЛ.КАССА"},
        {"cmdRunReport0602", &reports, "ОТЧЕТ.ВЕДОМОСТЬ_ОСТАТКОВ"},
        {"cmdRunReport0302", &reports, ""},
        {"cmdRunReport0807", &reports, ""},
        {"cmdRegisterRestsMaterials", &registers, "РЕГИСТР.МАТЕРИАЛЫ"},
        {"cmdRegister0101", &registers, ""},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.command);
        // Several rows share a log, so each row is judged by the growth of its log and not by the
        // total.
        const int before = int(r.log->Created.size());
        Window->Action(QString::fromLatin1(r.command))->trigger();
        const QString key = QString::fromUtf8(r.key);
        if (key.isEmpty()) {
            EXPECT_EQ(r.log->Created.size(), before);
            ASSERT_FALSE(answers.Asked().empty());
            // The expected text is built from the action's own caption, so rewording a menu entry
            // does not break the test.
            EXPECT_EQ(answers.Asked().back().Text, QStringLiteral("Объект \"") + Window->Action(QString::fromLatin1(r.command))->text()
                                                       + QStringLiteral("\" недоступен: эта часть программы не установлена."));
        } else {
            ASSERT_EQ(r.log->Created.size(), before + 1);
            EXPECT_EQ(r.log->Created.last(), key);
        }
    }
    // The report's stored parameters: connection number 1 for 602.
    EXPECT_EQ(reports.Requests.last().ConnectId, 1);
    // The last report request is the one for 602, because the rows 0302 and 0807 after it create
    // nothing.
    EXPECT_EQ(reports.Requests.last().Title, QStringLiteral("Ведомость остатков"));
}

TEST_F(MainWindowTest, ObjectsNotInstalledAreReportedPlainly)
{
    // A kind registered without any functions counts as not installed: the command must end in a
    // message, not in a call of an empty Create.
    RegisterObjectKind(QStringLiteral("TJournalDoc"), {});
    TScriptedMessageBoxes answers({IDOK});
    Window->Action(QStringLiteral("cmdJurDoc0000"))->trigger();
    ASSERT_EQ(answers.Asked().size(), 1u);
    EXPECT_TRUE(answers.Asked()[0].Text.contains(QStringLiteral("Журнал документов")));
    EXPECT_TRUE(answers.Asked()[0].Text.contains(QStringLiteral("недоступен")));
    EXPECT_EQ(ChildCount(), 0);
}

TEST_F(MainWindowTest, UnknownNumbersAreToldNotSilentlyIgnored)
{
    // The three kinds share a log because nothing may be created by any of them. They are
    // installed, so for their numbers the refusal comes from the number and not from a missing
    // kind.
    TKindLog& log = NewLog();
    RegisterFakeKind(QStringLiteral("TReference"), log);
    RegisterFakeKind(QStringLiteral("TDNReport"), log);
    RegisterFakeKind(QStringLiteral("TRegister"), log);
    TScriptedMessageBoxes answers({IDOK, IDOK, IDOK, IDOK, IDOK, IDOK, IDOK, IDOK});   // one message each
    RunReferenceByNumber(Window.get(), 504, 0);
    for (int n : {301, 807, 908})
        EXPECT_EQ(RunReportByNumber(Window.get(), n, 0, false), nullptr);
    RunRegisterByNumber(Window.get(), 101, 0);
    OpenCounterpartyRegister(Window.get(), 102, 0);
    RunJournalByNumber(Window.get(), 12345, 0);
    RunTaxRegisterByNumber(Window.get(), 101, QStringLiteral("x"));
    EXPECT_TRUE(log.Created.isEmpty());
    EXPECT_EQ(ChildCount(), 0);
    // Eight calls and eight queued answers: none left over means that no call stayed silent.
    EXPECT_EQ(answers.Pending(), 0);
    for (const auto& asked : answers.Asked())
        EXPECT_TRUE(asked.Text.contains(QStringLiteral("недоступен"))) << asked.Text.toStdString();
}

TEST_F(MainWindowTest, CommandsWithNothingBehindThemNameTheirCaption)
{
    TScriptedMessageBoxes answers({IDOK, IDOK, IDOK, IDOK, IDOK, IDOK, IDOK});
    const char* const commands[] = {"cmdRunProc0104", "cmdTaxAccount0101", "cmdTaxAccount0102", "cmdTaxAccount0103",
                                    "cmdTaxAccount0104", "cmdRunReport0301", "cmdAccount"};
    for (const char* name : commands) {
        SCOPED_TRACE(name);
        // Each command must add exactly one message. Comparing with the count before the trigger
        // shows which command was silent or asked twice.
        const size_t before = answers.Asked().size();
        QAction* command = Window->Action(QString::fromLatin1(name));
        // Ends the test here if a command was renamed or removed, before the null pointer is used.
        ASSERT_NE(command, nullptr);
        command->trigger();
        ASSERT_EQ(answers.Asked().size(), before + 1);
        // The menu's caption, never the table key behind it (no reference window is installed here).
        EXPECT_EQ(answers.Asked().back().Text, QStringLiteral("Объект \"") + command->text()
                                                   + QStringLiteral("\" недоступен: эта часть программы не установлена."));
    }
}

TEST_F(MainWindowTest, HelpAndWebCommandsSayWhyNothingOpens)
{
    // No help beside the program.
    TScriptedMessageBoxes answers({IDOK, IDOK, IDOK, IDOK, IDOK});
    // These four use up the first four answers; the fifth is for the web command below.
    for (const char* name : {"cmdHelpContents", "cmdHelpTopicSearch", "cmdHelpOnHelp", "cmdHelpContextAction"})
        Window->Action(QString::fromLatin1(name))->trigger();
    ASSERT_EQ(answers.Asked().size(), 4u);
    for (const auto& asked : answers.Asked())
        EXPECT_TRUE(asked.Text.startsWith(QStringLiteral("Справка программы не установлена"))) << asked.Text.toStdString();
    // No program for web pages: a message, not silence.
    TUrlOpener previous = SetUrlOpener([](const QUrl&) { return false; });
    Window->Action(QStringLiteral("cmdURLGoToSite"))->trigger();
    // Put back before the next ASSERT, which leaves the test on failure and would otherwise leave
    // the failing opener in place for later tests.
    SetUrlOpener(previous);
    ASSERT_EQ(answers.Asked().size(), 5u);
    EXPECT_TRUE(answers.Asked().back().Text.contains(QStringLiteral("не найдена программа для просмотра веб-страниц")));
}

TEST_F(MainWindowTest, AggregatesThatDoNotOpenAreFreedOnce)
{
    TKindLog& notReady = NewLog();
    TKindLog& refused = NewLog();
    // This object is created but reports that it is not ready; the one registered below is ready
    // but its opening fails. The runner has to free the object on both paths.
    RegisterFakeKind(QStringLiteral("TJournalDoc"), notReady, false);
    RegisterFakeKind(QStringLiteral("TRegister"), refused, true, false);
    RunJournalByNumber(Window.get(), 101, 0);
    RunRegisterByNumber(Window.get(), 105, 0);
    // Zero would be a leak, two a double deletion.
    EXPECT_EQ(notReady.Destroyed, 1);
    EXPECT_EQ(refused.Destroyed, 1);

    // A report whose opening frees it itself is not freed a second time.
    TKindLog& selfFreeing = NewLog();
    RegisterFakeKind(QStringLiteral("TDNReport"), selfFreeing);
    // A copy of the fake kind keeps its Create, and with it the counting in selfFreeing; only Show
    // is replaced before the kind is registered again.
    TObjectKind kind = *FindObjectKind(QStringLiteral("TDNReport"));
    kind.Show = [](QObject* o, const TOpenRequest&) {
        // False normally leaves the object to the runner, but here it is already gone, so the
        // runner must notice that before it frees anything.
        delete o;
        return false;
    };
    RegisterObjectKind(QStringLiteral("TDNReport"), kind);
    RunReportByNumber(Window.get(), 101, 0, false);
    EXPECT_EQ(selfFreeing.Destroyed, 1);
}

TEST_F(MainWindowTest, ReportsCreatedOnlyAreHandedToTheCaller)
{
    TKindLog& log = NewLog();
    RegisterFakeKind(QStringLiteral("TDNReport"), log);
    TKindLog& forms = NewLog();
    RegisterFakeKind(QStringLiteral("TJournalForm"), forms);
    // With true as the last argument the report is created but not shown. It then belongs to the
    // caller, hence the unique_ptr.
    std::unique_ptr<QObject> report(RunReportByNumber(Window.get(), 101, 0, true));
    ASSERT_NE(report, nullptr);
    EXPECT_EQ(log.Requests.last().Key, QStringLiteral("ОТЧЕТ.ОБОРОТНО_САЛЬДОВАЯ_ВЕДОМОСТЬ"));
    EXPECT_EQ(ChildCount(), 0);
    // Number 1301 leads to a window of another kind, so there is no report to hand over and the
    // result is null even though something opened.
    EXPECT_EQ(RunReportByNumber(Window.get(), 1301, 0, true), nullptr);
    EXPECT_EQ(forms.Created.size(), 1);   // the journal of reporting forms opened instead
    // Same key, different titles; same title, different keys.
    EXPECT_EQ(ReportTable().at(1409).Key, ReportTable().at(1424).Key);
    // Neither the key nor the title identifies a report on its own; only the number does. Code
    // that looks a report up by one of the other two could pick the wrong entry.
    EXPECT_NE(ReportTable().at(1409).Title, ReportTable().at(1424).Title);
    EXPECT_EQ(ReportTable().at(1406).Title, ReportTable().at(1413).Title);
    EXPECT_NE(ReportTable().at(1406).Key, ReportTable().at(1413).Key);
}

TEST_F(MainWindowTest, TaxRegistersOnlyOutsideBudgetMode)
{
    TKindLog& log = NewLog();
    RegisterFakeKind(QStringLiteral("TDNReport"), log);
    Services.Budget = true;
    // Goes through the whole table, so a register added later is covered without a change here.
    for (const auto& [number, key] : TaxRegisterTable())
        RunTaxRegisterByNumber(Window.get(), number, QStringLiteral("Регистр"));
    EXPECT_TRUE(log.Created.isEmpty());
    // With the mode off, the same kind and log now get a request, which shows that the mode alone
    // held the registers back above.
    Services.Budget = false;
    Window->Action(QStringLiteral("cmdTaxAccount0504"))->trigger();
    ASSERT_EQ(log.Requests.size(), 1);
    EXPECT_EQ(log.Requests[0].Key, QStringLiteral("ОТЧЕТ.НР_ТРАСПОРТНЫЕ_РАСХОДЫ"));
    EXPECT_EQ(log.Requests[0].Title, QStringLiteral("Регистр расчет остатка транспортных расходов"));
}

TEST_F(MainWindowTest, ChartOfAccountsLeavesTheSnapshotOn)
{
    TKindLog& log = NewLog();
    // Registered as not ready: the request is logged, but the object does not open.
    RegisterFakeKind(QStringLiteral("TReference"), log, false);
    Services.Budget = true;
    // In budget mode the number comes from the budget chart's entry, so the window is REF_40_,
    // while the request still carries the plain chart's key. The two must not be mixed up.
    Services.CatalogueIds.insert(QStringLiteral("СПРАВОЧНИК.ПЛАН_СЧЕТОВ_БЮДЖЕТ"), 40);
    OpenChartOfAccounts(Window.get(), 3);
    // Opening the chart turns the snapshot on, and it stays on after the call, even with an object
    // that was not ready.
    EXPECT_TRUE(Services.Snapshot);
    ASSERT_EQ(log.Requests.size(), 1);
    EXPECT_EQ(log.Requests[0].Key, QStringLiteral("СПРАВОЧНИК.ПЛАН_СЧЕТОВ"));
    EXPECT_EQ(log.Requests[0].WindowName, QStringLiteral("REF_40_"));
}

TEST_F(MainWindowTest, InternetServices)
{
    QList<QUrl> opened;
    TUrlOpener previous = SetUrlOpener([&opened](const QUrl& u) {
        opened << u;
        return true;
    });
    QStringList created;
    // Notes the window name and caption of each form really created, then builds a plain window,
    // so that a later call can find it open.
    MDIFormFactory().Register(QStringLiteral("TInternetServicesForm"), [&created](const TMDIFormParams& p) {
        created << p.WindowName + QLatin1Char('|') + p.Caption;
        // The parameters arrive as const, so a copy is passed on.
        TMDIFormParams q = p;
        return CreateBaseMDIForm(q);
    });
    // The registered function refers to the local list above, so it must not be called once this
    // test is over.
    RegisteredForms << QStringLiteral("TInternetServicesForm");
    RunInternetService(QStringLiteral("письмо"));
    // The keyword is matched without regard to case. No second letter window is created, so the
    // list below has one entry for the letter and one for the update check.
    RunInternetService(QStringLiteral("ПИСЬМО"));   // the open window comes to the front
    Window->Action(QStringLiteral("cmdCheckUpdate"))->trigger();
    EXPECT_EQ(created, (QStringList{
                           QStringLiteral("ISLetterForm_|Обращение в службу технической поддержки фирмы \"ВЕЛОРС\""),
                           QStringLiteral("ISUpdateForm_|Проверка наличия новой версии")}));
    Window->Action(QStringLiteral("cmdURLGoToForum"))->trigger();
    // Only the forum command opens a web address; the letter and the update check stay inside the
    // program.
    ASSERT_EQ(opened.size(), 1);
    EXPECT_TRUE(opened[0].toString().endsWith(QStringLiteral("/support/forum.php")));
    // The site is the maker's one the configuration dialog names.
    EXPECT_EQ(opened[0].host(), MakerContacts().WebSite);
    // The opener writes to a local list, so it must not stay in place after the test.
    SetUrlOpener(previous);
}

TEST(WebPages, OnlyKnownKeywordsAndWebAddressesOpen)
{
    struct Row
    {
        const char* text;
        bool opens;
    };
    // Besides the known keywords only http and https addresses pass, whatever their host. Program
    // names, paths, other schemes and an empty text are refused.
    const Row rows[] = {
        {"САЙТ", true},
        {"ВОПРОС", true},
        {"https://example.org/page", true},
        {"http://127.0.0.1/x", true},
        {"calc.exe", false},
        {"/bin/sh", false},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"ftp://example.org/", false},
        {"", false},
    };
    QList<QUrl> opened;
    TUrlOpener previous = SetUrlOpener([&opened](const QUrl& u) {
        opened << u;
        return true;
    });
    for (const Row& r : rows) {
        SCOPED_TRACE(r.text);
        // Emptied for each row, so that the size below counts this row's address alone.
        opened.clear();
        EXPECT_EQ(OpenWebPage(QString::fromUtf8(r.text)), r.opens);
        // A refused text must not reach the opener at all; a result of false alone would not show
        // that.
        EXPECT_EQ(opened.size(), r.opens ? 1 : 0);
    }
    SetUrlOpener(previous);
}

TEST_F(MainWindowTest, JournalZeroIsTheJournalOfAllDocuments)
{
    TKindLog& log = NewLog();
    RegisterFakeKind(QStringLiteral("TJournalDoc"), log);
    // Zero is a valid number here, unlike the unknown 12345 in the test above: it opens a journal
    // with an empty key, so an empty key must not be taken for a failed lookup.
    RunJournalByNumber(Window.get(), 0, 0);
    ASSERT_EQ(log.Requests.size(), 1);
    EXPECT_TRUE(log.Requests[0].Key.isEmpty());   // the journal of all documents
    EXPECT_EQ(ChildNames(), QStringList{QStringLiteral("JOURNALDOC_0_")});
}

TEST_F(MainWindowTest, ElementOfAnOpenBookBringsTheBookForward)
{
    TKindLog& log = NewLog();
    RegisterFakeKind(QStringLiteral("TReference"), log);
    Services.CatalogueIds.insert(QStringLiteral("СПРАВОЧНИК.КОНТРАГЕНТЫ"), 12);
    OpenReferenceElement(QStringLiteral("СПРАВОЧНИК.КОНТРАГЕНТЫ"), 7, true);
    ASSERT_EQ(log.Requests.size(), 1);
    EXPECT_EQ(log.Requests[0].WindowName, QStringLiteral("REF_12_"));
    EXPECT_EQ(log.Requests[0].Id, 7);
    EXPECT_TRUE(log.Requests[0].ReadOnly);
    // The window is found by the book's number, not the element's. The call therefore makes no new
    // request, and neither the id 9 nor the change to read-write reaches the open book.
    OpenReferenceElement(QStringLiteral("СПРАВОЧНИК.КОНТРАГЕНТЫ"), 9, false);
    EXPECT_EQ(log.Requests.size(), 1);
    EXPECT_EQ(ChildNames(), QStringList{QStringLiteral("REF_12_")});
}

TEST_F(MainWindowTest, OneFixedAssetCardAtATime)
{
    // Builds a kind whose object carries its window name, so that Show can open a real window
    // under that name and a later card can find it.
    auto cardKind = [this](const QString& windowName, TKindLog& log) {
        TObjectKind kind;
        kind.Create = [&log, windowName](const TOpenRequest& r) -> QObject* {
            auto* o = new QObject;
            o->setObjectName(windowName);
            log.Requests << r;
            // The log is held by reference and written when the object dies, so it has to outlive
            // the object.
            QObject::connect(o, &QObject::destroyed, [&log] { ++log.Destroyed; });
            return o;
        };
        kind.IsReady = [](QObject*) { return true; };
        kind.Show = [](QObject* o, const TOpenRequest&) {
            TMDIFormParams p;
            p.WindowName = o->objectName();
            // The window becomes the owner: the card object lives as long as its window and is
            // deleted with it.
            o->setParent(CreateBaseMDIForm(p));
            return true;
        };
        return kind;
    };
    TKindLog& assets = NewLog();
    TKindLog& stock = NewLog();
    RegisterObjectKind(QStringLiteral("TRegisterOSElement"), cardKind(QStringLiteral("REGISTEROSELEMENT_"), assets));
    RegisterObjectKind(QStringLiteral("TRegisterElement"), cardKind(QStringLiteral("REGISTERELEMENT_"), stock));
    RegisteredKinds << QStringLiteral("TRegisterOSElement") << QStringLiteral("TRegisterElement");
    OpenRegisterElement(QStringLiteral("РЕГИСТР.ОС"), 5);
    // The window name holds no id, so card 6 meets the window of card 5. Its object is created
    // first, which makes two requests, and then freed, which makes one destruction.
    OpenRegisterElement(QStringLiteral("РЕГИСТР.ОС"), 6);   // the open card comes forward
    // The same id under another key goes to the other kind with its own window name, so both cards
    // stay open side by side.
    OpenRegisterElement(QStringLiteral("РЕГИСТР.МАТЕРИАЛЫ"), 5);
    EXPECT_EQ(ChildNames(), (QStringList{QStringLiteral("REGISTEROSELEMENT_"), QStringLiteral("REGISTERELEMENT_")}));
    ASSERT_EQ(assets.Requests.size(), 2);
    EXPECT_EQ(assets.Destroyed, 1);   // the second card object was freed
    EXPECT_EQ(stock.Requests.at(0).Key, QStringLiteral("РЕГИСТР.МАТЕРИАЛЫ"));
}
