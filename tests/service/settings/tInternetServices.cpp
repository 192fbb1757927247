// The support letter and the update check. The letter: the presets, the four checks in order, the
// "mailto:" link decoded line by line (the mail program replaced). The update check against a stub
// server on 127.0.0.1 (python3's http.server with a small handler, ended by the test and by its own
// alarm): a newer version, the same one, a malformed reply, one without `link`, HTML notes, a link to
// another site, a reply too large and no server at all.

#include "tDocumentFixture.h"

#include "core/data/uDnDataSet.h"
#include "core/util/uMessageBox.h"
#include "core/util/uSystemInfo.h"
#include "service/settings/uInternetServices.h"
#include "service/settings/uSettingsRegistration.h"
#include "shell/mainwindow/uObjectRunner.h"

#include <QApplication>
#include <QCoreApplication>
#include <QLineEdit>
#include <QPointer>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QTcpServer>
#include <QTemporaryFile>
#include <QUrlQuery>

#include <gtest/gtest.h>

using namespace InternetServices;

namespace {

// The stub update server: answers every POST by the reply of its mode and prints
// "REQ <path> <body>" for it.
class TStubServer
{
public:
    explicit TStubServer(const QString& mode)
    {
        // The mode must be written before the process starts: a QTemporaryFile has no name until
        // it is opened, and the script gets that name as its argument.
        SetMode(mode);
        // Port 0 lets the system pick a free port, which the script prints as its first line. The
        // mode file is read again for each POST, so a test can change the reply without restarting
        // the server. Each line is flushed because Python buffers output to a pipe in blocks, and
        // the reader would wait in vain.
        const QString script = QStringLiteral(R"PY(
import sys, signal, http.server
signal.alarm(60)
mode_file = sys.argv[1]
notes = '<p>Исправлены <b>ошибки</b></p>\r\n\r\n\r\nНовые формы\r\n<a href="/x">Скачать</a>'
replies = {
    'newer': 'version=v200000&date=01.02.2026&link=/download/dn20.zip&descr=' + notes,
    'same': 'version=v150000&date=01.02.2026&link=/download/dn.zip',
    'malformed': '<html>Сервер на обслуживании</html>',
    'nolink': 'version=v200000&date=01.02.2026',
    'foreign': 'version=v200000&link=http://elsewhere.example/dn.exe',
    'badversion': 'version=vабвгде&link=/x',
    'huge': 'version=v200000&descr=' + 'x' * 200000,
}
class H(http.server.BaseHTTPRequestHandler):
    def do_POST(self):
        body = self.rfile.read(int(self.headers.get('Content-Length', '0'))).decode()
        sys.stdout.write('REQ ' + self.path + ' ' + body + '\n')
        sys.stdout.flush()
        data = replies[open(mode_file, encoding='utf-8').read().strip()].encode('utf-8')
        self.send_response(200)
        self.send_header('Content-Type', 'text/html; charset=utf-8')
        self.send_header('Content-Length', str(len(data)))
        self.end_headers()
        self.wfile.write(data)
    def log_message(self, *a):
        pass
s = http.server.HTTPServer(('127.0.0.1', 0), H)
sys.stdout.write('PORT %d\n' % s.server_address[1])
sys.stdout.flush()
s.serve_forever()
)PY");
        FProcess.start(QStringLiteral("python3"), {QStringLiteral("-c"), script, FModeFile.fileName()});
        if (!FProcess.waitForStarted(10000))
            return;
        // Output may arrive in pieces, so the loop waits until a full line is there. If nothing
        // comes within 10 seconds the constructor gives up and Port stays 0, which the tests check
        // with ASSERT_GT.
        while (!FProcess.canReadLine())
            if (!FProcess.waitForReadyRead(10000))
                return;
        const QString first = QString::fromUtf8(FProcess.readLine()).trimmed();
        // The five characters of "PORT " are cut off: "PORT 40123" gives 40123.
        if (first.startsWith(QStringLiteral("PORT ")))
            Port = first.mid(5).toInt();
    }
    ~TStubServer()
    {
        // The script serves without end, so it has to be killed. Waiting afterwards makes sure the
        // process has ended before the members are destroyed.
        FProcess.kill();
        FProcess.waitForFinished(5000);
    }
    // Takes the requests out of the pipe: a second call returns just those that came since the
    // first. With no request it returns an empty list after a wait of up to 200 ms, which lets a
    // test prove that nothing was sent.
    QStringList Requests()
    {
        // The handler writes its line before it answers: it is there once the reply was read.
        if (!FProcess.canReadLine())
            FProcess.waitForReadyRead(200);
        QStringList lines;
        for (const QString& line : QString::fromUtf8(FProcess.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts))
            lines << line.trimmed();
        return lines;
    }
    QUrl Url() const { return QUrl(QStringLiteral("http://127.0.0.1:%1").arg(Port)); }
    // The reply of the next requests.
    void SetMode(const QString& mode)
    {
        if (!FModeFile.isOpen())
            FModeFile.open();
        // Shrinking the file also moves the write position back to its start, so after "malformed"
        // a short "huge" leaves no old letters behind. The flush below is needed because another
        // process reads the file by its name.
        FModeFile.resize(0);
        FModeFile.write(mode.toUtf8());
        FModeFile.flush();
    }
    // Stays 0 when python3 could not be started or did not report its port.
    int Port = 0;

private:
    // Declared before the process so that it is destroyed after it: the file is there as long as
    // the script may read it.
    QTemporaryFile FModeFile;
    QProcess FProcess;
};

// A port nothing listens on.
int ClosedPort()
{
    // Listening on port 0 yields a number that was free a moment ago. Once the probe is closed, a
    // connection to it is refused at once, so the test needs no long timeout.
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    const int port = probe.serverPort();
    probe.close();
    return port;
}

}  // namespace

class InternetServicesForm : public tDocumentFixture::TDocumentsSuite<false>
{
protected:
    void SetUp() override
    {
        // The base class comes first, as the steps below already use the host. The organisation
        // type is set anew for each test because a test may change and save it.
        TDocumentsSuite<false>::SetUp();
        SetOrganisationType(QStringLiteral("0"));
        Opened.clear();
        // The hook stands in for the system's link opener: it records the address and starts no
        // program. It reads OpenerAnswers at each call, so a test can switch to a failing opener
        // while its form is open.
        TInternetServicesForm::OpenLinkHook = [this](const QUrl& url) {
            Opened << url;
            return OpenerAnswers;
        };
    }
    void TearDown() override
    {
        // The hook captures this fixture object and must be removed before the object is
        // destroyed. The server address and the application kind are shared state too, and would
        // otherwise carry over into the next test.
        TInternetServicesForm::OpenLinkHook = nullptr;
        TInternetServicesForm::UpdateSourceHook = nullptr;
        SetUpdateServer(QUrl());
        Host().ApplicationKind.clear();
    }
    void SetOrganisationType(const QString& type)
    {
        TDnDataSet* options = Host().DataSetByName(QStringLiteral("OptionsDataSet"));
        // Edit needs a current row, hence the check of the record count. A failure here leaves
        // just this helper, and the calling test goes on.
        ASSERT_TRUE(options && options->RecordCount() > 0);
        options->Edit();
        options->SetFieldValue(QStringLiteral("_ORGTYPE_"), cds::Value(type), true);
        options->Post();
        // Post completes the edit in the dataset, and ApplyUpdates then passes the change on to
        // the storage.
        ASSERT_TRUE(options->ApplyUpdates(false));
    }
    TInternetServicesForm* Open(bool update)
    {
        // The two modes are told apart by the name given as the last argument. The caller must end
        // the form with Close.
        return new TInternetServicesForm(nullptr, QStringLiteral("Обращение"), -1,
                                         update ? QStringLiteral("ISUpdateForm_") : QStringLiteral("ISLetterForm_"));
    }
    // Runs the check against the server; the memo's lines.
    QStringList Check(TInternetServicesForm* form, const QUrl& server)
    {
        // The server has to be set before the click. The installed version is fixed so that the
        // results do not depend on the build under test. The check has finished when click()
        // returns, so the memo can be read at once.
        SetUpdateServer(server);
        form->InstalledVersion = QStringLiteral("1.5.10.20");
        form->ctDnButtonProcess->click();
        return form->MemoLines();
    }
    static void Close(TInternetServicesForm* form)
    {
        // Carries out the deferred deletion at once, so the form is gone on return and its pointer
        // must not be used again. CommandsOpenTheWindowInItsMode relies on this when it looks for
        // windows by name.
        form->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    QList<QUrl> Opened;
    bool OpenerAnswers = true;
};

TEST_F(InternetServicesForm, LetterChecksItsFieldsInOrder)
{
    // The presets: the user's name, and the name and telephone of the user's legal entity.
    auto& host = Host();
    host.CurrentUserName = QStringLiteral("Кассир");
    // The returned identifier of the new legal entity links the user's row to it through
    // _IDDEFURL_ below.
    const int entity = host.AddRow(QStringLiteral("СПРАВОЧНИК.ЮРЛИЦА"), {{QStringLiteral("DESCR_"), QStringLiteral("МБУ \"Школа №5\"")},
                                                                        {QStringLiteral("ADR10_"), QStringLiteral("8-800-000")},
                                                                        {QStringLiteral("ELEMENT_"), QStringLiteral("1")}});
    TDnDataSet user(nullptr, QStringLiteral("СПРАВОЧНИК.ПОЛЬЗОВАТЕЛИ"));
    // The condition is there to open the set without existing users, and Insert then adds the one
    // row the test needs. No ApplyUpdates follows, so the row is just posted to this local
    // dataset.
    user.AddCondition(QStringLiteral("ID_ = -1"), true);
    ASSERT_TRUE(user.Open());
    user.Insert();
    user.SetFieldValue(QStringLiteral("_IDDEFURL_"), cds::Value(entity));
    user.Post();
    // The host is pointed at a dataset on this function's stack, so the old pointer is put back
    // straight after the form is built. That is early enough, as the form fills in its presets
    // while it opens.
    QPointer<TDnDataSet> previous = host.UserDataSet;
    host.UserDataSet = &user;
    TInternetServicesForm* form = Open(false);
    host.UserDataSet = previous;
    EXPECT_EQ(form->ctLabeledEditContactFace->text(), QStringLiteral("Кассир"));
    EXPECT_EQ(form->ctLabeledEditOrgName->text(), QStringLiteral("МБУ \"Школа №5\""));
    EXPECT_EQ(form->ctLabeledEditContactPhone->text(), QStringLiteral("8-800-000"));
    // isHidden tells whether the panel itself was hidden. isVisible would also depend on whether
    // its window is shown.
    EXPECT_FALSE(form->ctPanelTop->isHidden());
    // With all three presets cleared, the first click must stop at the organisation's name. Each
    // step of the table then fills one field and so uncovers the next check.
    form->ctLabeledEditOrgName->clear();
    form->ctLabeledEditContactFace->clear();
    form->ctLabeledEditContactPhone->clear();
    const struct
    {
        QLineEdit* Field;
        const char* Value;
        const char* Message;
    } steps[] = {{form->ctLabeledEditOrgName, "ООО \"Ромашка\"", "Не заполнено наименование организации"},
                 {form->ctLabeledEditContactFace, "Иванова", "Не заполнено контактное лицо"},
                 {form->ctLabeledEditContactPhone, "+7 (495) 000-00-00", "Не заполнен контактный телефон"},
                 {nullptr, "", "Не заполнен текст письма"}};
    // Each row clicks with its field empty, again with three blanks, and then enters the real
    // value. Row one thus gets the organisation message twice, and after its name is set, row two
    // meets the contact message. The last row has no field: it shows that the empty letter text is
    // checked last.
    for (const auto& s : steps) {
        TScriptedMessageBoxes boxes{IDOK};
        form->ctDnButtonProcess->click();
        ASSERT_EQ(boxes.Asked().size(), 1u);
        EXPECT_EQ(boxes.Asked()[0].Text, QString::fromUtf8(s.Message));
        EXPECT_EQ(boxes.Asked()[0].Caption, QStringLiteral("Информация"));
        if (s.Field)
            s.Field->setText(QStringLiteral("   "));   // blanks count as empty
        if (s.Field) {
            // A fresh recorder, so at(0) is the message of the second click and not the one
            // already checked.
            TScriptedMessageBoxes again{IDOK};
            form->ctDnButtonProcess->click();
            EXPECT_EQ(again.Asked().at(0).Text, QString::fromUtf8(s.Message));
            s.Field->setText(QString::fromUtf8(s.Value));
        }
    }
    // None of the seven clicks may have reached the opener.
    EXPECT_TRUE(Opened.isEmpty());
    Close(form);
}

TEST_F(InternetServicesForm, LetterIsAMailtoLinkWithEveryLine)
{
    // Set before the form opens, because the contact's name is preset from it at that moment.
    Host().CurrentUserName = QStringLiteral("Главбух");
    TInternetServicesForm* form = Open(false);
    EXPECT_EQ(form->ctLabeledEditContactFace->text(), QStringLiteral("Главбух"));
    form->ctLabeledEditOrgName->setText(QStringLiteral("ООО \"Ромашка & Ко\""));
    form->ctLabeledEditContactPhone->setText(QStringLiteral("+7 495 000-00-00"));
    // The texts hold characters that have a meaning in a link: an unencoded "&" would end the body
    // early, and "%", "=", "?" and the line break could be misread as well.
    form->ctMemoText->setPlainText(QStringLiteral("Не печатается счет?\nСтрока 2 = 50%"));
    form->ctDnButtonProcess->click();
    // ASSERT, because first() on an empty list is not allowed.
    ASSERT_EQ(Opened.size(), 1);
    const QUrl link = Opened.first();
    EXPECT_EQ(link.scheme(), QStringLiteral("mailto"));
    EXPECT_EQ(link.path(), MakerContacts().EMail);
    // Reserved and non-ASCII characters travel percent-encoded as UTF-8.
    const QByteArray encoded = link.toEncoded();
    EXPECT_FALSE(encoded.contains(' '));
    // D0 is the first UTF-8 byte of many Cyrillic letters, so its presence shows percent-encoded
    // UTF-8 and not a one-byte code page.
    EXPECT_TRUE(encoded.contains("%D0%"));
    const QUrlQuery query(link);
    // FullyDecoded is needed since the default decoding of QUrlQuery leaves some characters, such
    // as the percent sign, in their encoded form.
    EXPECT_EQ(query.queryItemValue(QStringLiteral("subject"), QUrl::FullyDecoded), QStringLiteral("Бухгалтерия предприятия"));
    // The body's lines are parted by "\r\n", and that includes the breaks typed into the memo as
    // "\n": its two lines appear as two entries of the expected list.
    const QStringList lines = query.queryItemValue(QStringLiteral("body"), QUrl::FullyDecoded).split(QStringLiteral("\r\n"));
    // The expected values come from the computer the test runs on, so the comparison holds on any
    // machine.
    const TSystemFacts facts = ReadSystemFacts();
    const QStringList expected = {
        QStringLiteral("Добрый день, Разработчики!"),
        QStringLiteral("Я использую:"),
        QStringLiteral("  Программный продукт - ") + Host().ProductTitle + QStringLiteral(" (Версия ") + Host().ProductVersion + QLatin1Char(')'),
        QStringLiteral("  Конфигурацию - Бухгалтерия для хозрасчетных организаций"),
        QString(),
        QStringLiteral("Сведения о компьютере:"),
        QStringLiteral("  Операционная система - ") + facts.OperatingSystem,
        QStringLiteral("  Имя компьютера - ") + facts.ComputerName,
        QStringLiteral("  Имя пользователя - ") + facts.UserName,
        QStringLiteral("  Процессор - ") + facts.Processor,
        QStringLiteral("  Версия BIOS - ") + facts.Bios,
        QStringLiteral("  Оперативная память - ") + QString::number(facts.MemoryMiB) + QStringLiteral(" МБ"),
        QString(),
        QStringLiteral("Текст письма:"),
        QStringLiteral("Не печатается счет?"),
        QStringLiteral("Строка 2 = 50%"),
        QString(),
        QStringLiteral("Контактная информация:"),
        QStringLiteral("  Организация - ООО \"Ромашка & Ко\""),
        QStringLiteral("  Контактное лицо - Главбух"),
        QStringLiteral("  Контактный Телефон - +7 495 000-00-00"),
    };
    // Joined into one string, so a failure shows the whole letter and a missing or extra line
    // counts too.
    EXPECT_EQ(lines.join(QLatin1Char('\n')).toStdString(), expected.join(QLatin1Char('\n')).toStdString());
    // The payroll edition's subject.
    TLetter payroll;
    // LetterLink works without a window, so the subject is tested with a letter in which nothing
    // but the application kind is filled in.
    payroll.ApplicationKind = QStringLiteral("ЛОРТ");
    EXPECT_EQ(QUrlQuery(LetterLink(payroll, QStringLiteral("a@b.example"))).queryItemValue(QStringLiteral("subject"), QUrl::FullyDecoded),
              QStringLiteral("Расчет заработной платы"));
    // No mail program: said in Russian.
    OpenerAnswers = false;
    TScriptedMessageBoxes boxes{IDOK};
    form->ctDnButtonProcess->click();
    ASSERT_EQ(boxes.Asked().size(), 1u);
    EXPECT_TRUE(boxes.Asked()[0].Text.contains(QStringLiteral("почтовая программа")));
    Close(form);
}

TEST_F(InternetServicesForm, VersionRulesAndReleaseNotes)
{
    const struct
    {
        const char* Server;
        const char* Installed;
        bool Newer;
    } versions[] = {{"200000", "1.5.10.20", true},  {"150999", "1.5.10.00", false}, {"151020", "1.5.10.20", false},
                    {"151021", "1.5.10.20", true},  {"160000", "1.5.99.99", true},  {"151020", "1.5.x.20", false},
                    {"15", "1.5.10.20", false}};
    for (const auto& v : versions)
        EXPECT_EQ(IsUpdateNewer(QString::fromLatin1(v.Server), QString::fromLatin1(v.Installed)), v.Newer) << v.Server << " " << v.Installed;
    // Tags go but their text stays, except for a link, which is dropped together with its caption.
    // Leading line breaks vanish and a run of them becomes one. The blank before the link is kept.
    EXPECT_EQ(StripReleaseNotes(QStringLiteral("\r\n<p>Исправлено</p>\r\n\r\n\r\nНовое <a href=x>Скачать</a>")),
              QStringLiteral("Исправлено\nНовое "));
    // A "<" that opens no tag is ordinary text and must not swallow the rest of the line.
    EXPECT_EQ(StripReleaseNotes(QStringLiteral("a < b")), QStringLiteral("a < b"));
    // The organisation type matters for the accounting program alone: type 2 turns its number 1
    // into 3. The payroll kind gives 2 even with type 2.
    const struct
    {
        const char* Kind;
        const char* OrgType;
        int ProgId;
        const char* Page;
    } kinds[] = {{"БУХГАЛТЕРИЯ", "0", 1, "/download/pakemol.php"}, {"БУХГАЛТЕРИЯ", "2", 3, "/download/pakeri.php"},
                 {"ЛОРТ", "2", 2, "/download/pakest.php"}};
    for (const auto& k : kinds) {
        const TProgramKind kind = ProgramKindOf(QString::fromUtf8(k.Kind), QString::fromLatin1(k.OrgType));
        EXPECT_EQ(kind.ProgId, k.ProgId);
        EXPECT_EQ(kind.ManualPage, QString::fromLatin1(k.Page));
    }
    const QUrl server(QStringLiteral("https://update.example"));
    // A path is resolved against the server's address. The three links that follow lead to another
    // host or use another scheme, and each gives an empty address.
    EXPECT_EQ(DownloadLink(server, QStringLiteral("/download/dn.zip")), QUrl(QStringLiteral("https://update.example/download/dn.zip")));
    EXPECT_TRUE(DownloadLink(server, QStringLiteral("https://other.example/dn.zip")).isEmpty());
    // This link begins with a slash like a path, but "//" names a host: resolved against the
    // server, it would lead to other.example.
    EXPECT_TRUE(DownloadLink(server, QStringLiteral("//other.example/dn.zip")).isEmpty());
    EXPECT_TRUE(DownloadLink(server, QStringLiteral("javascript:alert(1)")).isEmpty());
}

TEST_F(InternetServicesForm, NewerVersionFoundAndItsPageOpened)
{
    TStubServer stub(QStringLiteral("newer"));
    // Without a running stub the rest would fail for an unrelated reason, so the test stops here.
    ASSERT_GT(stub.Port, 0);
    TInternetServicesForm* form = Open(true);
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Проверка обновления"));
    EXPECT_EQ(form->MemoLines(), QStringList{QStringLiteral("Перед проверкой обновления, Вы должны быть подключены к интернету")});
    EXPECT_EQ(form->ctDnButtonProcess->text(), QStringLiteral("Проверить"));
    const QStringList lines = Check(form, stub.Url());
    // Reading the requests also empties the pipe, which the later check for "no second request"
    // depends on. The number 1 follows from organisation type 0, set in SetUp.
    EXPECT_EQ(stub.Requests(), QStringList{QStringLiteral("REQ /download/update.php progid=1")});
    // Guards the indexed reads below, which are invalid on a shorter list.
    ASSERT_GE(lines.size(), 8) << lines.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(lines[0], QStringLiteral("Соединение с сервером обновлений...OK"));
    // The six digits 200000 are shown as 2, 0, 00 and 00 parted by dots.
    EXPECT_EQ(lines[1], QStringLiteral("Версия на сервере - 2.0.00.00 от 01.02.2026"));
    EXPECT_TRUE(lines[2].startsWith(QStringLiteral("Установленная версия - 1.5.10.20")));
    EXPECT_EQ(lines[3], QString());
    EXPECT_EQ(lines[4], QStringLiteral("Описание релиза:"));
    // The stub's notes hold two tags, three line breaks in a row and a link. What remains is two
    // lines without a blank one between them, and the link's caption is gone.
    EXPECT_EQ(lines[5], QStringLiteral("Исправлены ошибки"));
    EXPECT_EQ(lines[6], QStringLiteral("Новые формы"));
    // The server sent the path alone, so the shown link is that path put after the server's
    // address.
    const QString link = stub.Url().toString() + QStringLiteral("/download/dn20.zip");
    EXPECT_EQ(lines.last(), QStringLiteral("Ссылка - ") + link);
    // The same button now has a second role: the first click checked, the next one opens the link
    // that was found.
    EXPECT_EQ(form->ctDnButtonProcess->text(), QStringLiteral("Загрузить"));
    form->ctDnButtonProcess->click();
    EXPECT_EQ(Opened, QList<QUrl>{QUrl(link)});
    EXPECT_EQ(form->MemoLines().last(), QStringLiteral("Загрузка обновления..."));
    EXPECT_TRUE(stub.Requests().isEmpty());   // no second request
    Close(form);
}

TEST_F(InternetServicesForm, RepliesThatFindNothingToLoad)
{
    // Just the start of the line: the address of the manual page follows it and is compared
    // separately below.
    const QString manual = QStringLiteral("Повторите попытку позже или проверьте наличие обновление вручную на странице ");
    const struct
    {
        const char* Mode;
        QStringList Tail;   // the memo's last lines
        // A newer version counts as found even when its link is absent or leads elsewhere. The
        // reply "same" holds 150000, which is below the installed 151020, so an older version on
        // the server also gives the "latest version" message.
        bool Found;
    } cases[] = {
        {"same", {QStringLiteral("У вас установлена последняя версия!")}, false},
        {"malformed", {QStringLiteral("Неверные параметры ответа"), manual}, false},
        {"badversion", {QStringLiteral("Ошибка при получении данных"), manual}, false},
        {"huge", {QStringLiteral("Неверные параметры ответа"), manual}, false},
        {"nolink", {QStringLiteral("Ссылка - ")}, true},
        {"foreign", {QStringLiteral("Ссылка ведет не на сайт сервера обновлений и не открывается."), QStringLiteral("Ссылка - ")}, true},
    };
    TStubServer stub(QStringLiteral("same"));
    ASSERT_GT(stub.Port, 0);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Mode);
        // One server process serves all rows: the new mode takes effect with the next request.
        stub.SetMode(QString::fromLatin1(c.Mode));
        TInternetServicesForm* form = Open(true);
        const QStringList lines = Check(form, stub.Url());
        // The tail plus the connection line above it is the least the memo must hold. It also
        // keeps the start position of mid() from going negative.
        ASSERT_GE(lines.size(), c.Tail.size() + 1) << lines.join(QLatin1Char('\n')).toStdString();
        EXPECT_EQ(lines.first(), QStringLiteral("Соединение с сервером обновлений...OK"));
        // Comparing from the end leaves room for lines in between, such as the versions, which
        // differ from row to row.
        const QStringList tail = lines.mid(lines.size() - c.Tail.size());
        for (int i = 0; i < c.Tail.size(); ++i)
            EXPECT_TRUE(tail[i].startsWith(c.Tail[i])) << tail[i].toStdString();
        // The two-line failures end with the page for a manual download, built from the tested
        // server's address and the page of program number 1.
        if (c.Tail.last() == manual)
            EXPECT_TRUE(lines.last().endsWith(stub.Url().toString() + QStringLiteral("/download/pakemol.php"))) << lines.last().toStdString();
        EXPECT_EQ(form->UpdateFound, c.Found);
        // "Загрузить" without a link of the server's own site opens nothing.
        form->ctDnButtonProcess->click();
        EXPECT_TRUE(Opened.isEmpty());
        Close(form);
    }
}

TEST_F(InternetServicesForm, NoServerAndTheProgramKind)
{
    TInternetServicesForm* form = Open(true);
    const QStringList lines = Check(form, QUrl(QStringLiteral("http://127.0.0.1:%1").arg(ClosedPort())));
    // Exactly three lines: the connection line stays without its "OK", then come the error and the
    // page for a manual download.
    ASSERT_EQ(lines.size(), 3) << lines.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(lines[0], QStringLiteral("Соединение с сервером обновлений..."));
    EXPECT_EQ(lines[1], QStringLiteral("Ошибка при соединении с сервером обновлений"));
    EXPECT_TRUE(lines[2].endsWith(QStringLiteral("/download/pakemol.php")));
    // After a failed connection the window must be usable again: it can be closed and the check
    // can be repeated.
    EXPECT_TRUE(form->CanClose);
    EXPECT_TRUE(form->cmdUpdate->isEnabled());
    Close(form);
    // A subordinate institution of another program posts 3, the payroll edition 2 whatever the
    // organisation type.
    SetOrganisationType(QStringLiteral("2"));
    TStubServer stub(QStringLiteral("same"));
    for (const auto& [kind, request] : {std::pair{"", "REQ /download/update.php progid=3"},
                                        std::pair{"ЛОРТ", "REQ /download/update.php progid=2"}}) {
        // Set before the form is opened, so that the form is built for this kind. Each pass reads
        // its own request, since Requests empties the pipe.
        Host().ApplicationKind = QString::fromUtf8(kind);
        form = Open(true);
        Check(form, stub.Url());
        EXPECT_EQ(stub.Requests(), QStringList{QString::fromUtf8(request)});
        Close(form);
    }
    // SetOrganisationType saves the value, so the usual type is put back.
    SetOrganisationType(QStringLiteral("0"));
}

TEST_F(InternetServicesForm, PlainHttpWhenTheServerOffersNoHttps)
{
    TStubServer stub(QStringLiteral("same"));
    ASSERT_GT(stub.Port, 0);
    QUrl secure = stub.Url();
    // The address keeps its port and changes its scheme alone: the stub speaks plain HTTP there,
    // so the attempt at an encrypted connection fails and the program has to turn to http by
    // itself.
    secure.setScheme(QStringLiteral("https"));
    TInternetServicesForm* form = Open(true);
    const QStringList lines = Check(form, secure);
    // value() gives an empty string for a missing index, so a short memo fails the comparison
    // instead of reading past the end.
    EXPECT_EQ(lines.value(0), QStringLiteral("Соединение с сервером обновлений...OK")) << lines.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(lines.value(1), QStringLiteral("У вас установлена последняя версия!"));
    // The failed encrypted attempt never gets as far as the stub's POST handler, so one request is
    // expected and not two.
    EXPECT_EQ(stub.Requests().filter(QStringLiteral("progid=1")).size(), 1);
    Close(form);
}

// The main window's commands "Написать письмо" and "Проверить наличие обновлений" open the window
// in its mode, with the write right of the letter asked first.
TEST_F(InternetServicesForm, CommandsOpenTheWindowInItsMode)
{
    // Done before the first command, so that the windows are registered when the commands ask for
    // them.
    RegisterSettingsWindows();
    // The command's caller gets no pointer to the window, so it is looked up among the top-level
    // widgets by its object name. The result is null when no such window exists.
    auto find = [](const QString& name) -> TInternetServicesForm* {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* form = qobject_cast<TInternetServicesForm*>(w); form && form->objectName() == name)
                return form;
        return nullptr;
    };
    // The mode is accepted in lower case here and in upper case further down, so case does not
    // matter.
    RunInternetService(QStringLiteral("письмо"));
    TInternetServicesForm* letter = find(QStringLiteral("ISLetterForm_"));
    ASSERT_NE(letter, nullptr);
    EXPECT_EQ(letter->windowTitle(), QStringLiteral("Обращение в службу технической поддержки фирмы \"ВЕЛОРС\""));
    EXPECT_FALSE(letter->UpdateMode);
    // This key is not the one the right is asked for: the hook below refuses
    // "СЕРВИС.НАПИСАТЬ_ПИСЬМО", which begins differently.
    EXPECT_EQ(letter->ObjectKey, QStringLiteral("ОБРАБОТКА.НАПИСАТЬ_ПИСЬМО"));
    Close(letter);
    RunInternetService(QStringLiteral("ОБНОВЛЕНИЕ"));
    TInternetServicesForm* update = find(QStringLiteral("ISUpdateForm_"));
    ASSERT_NE(update, nullptr);
    EXPECT_EQ(update->windowTitle(), QStringLiteral("Проверка обновления"));
    EXPECT_TRUE(update->UpdateMode);
    // The sender's fields belong to the letter, so their panel is hidden, and the memo serves as a
    // read-only log of the check.
    EXPECT_TRUE(update->ctPanelTop->isHidden());
    EXPECT_TRUE(update->ctMemoText->isReadOnly());
    Close(update);
    // Without the right nothing opens (the refusal is said).
    Host().WriteRightHook = [](const QString& key) { return key != QStringLiteral("СЕРВИС.НАПИСАТЬ_ПИСЬМО"); };
    {
        // The hook refuses this one key and grants the others, so the single message must come
        // from the letter's right.
        TScriptedMessageBoxes boxes{IDOK};
        RunInternetService(QStringLiteral("ПИСЬМО"));
        EXPECT_EQ(boxes.Asked().size(), 1u);
    }
    Host().WriteRightHook = nullptr;
    // This proves the refusal because the first letter window was already deleted by Close.
    // Otherwise the search would find that one.
    EXPECT_EQ(find(QStringLiteral("ISLetterForm_")), nullptr);
}
