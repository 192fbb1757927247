/*
 * Serves two windows with one class: the window name decides whether it composes a letter for the
 * desktop's mail program or asks a server for a newer version. The functions in InternetServices
 * check, compose, post, parse and compare without touching the form, which gathers the input and
 * shows the results. A letter goes from MissingField through LetterBody and LetterLink to
 * OpenLink. A check posts a request, parses the reply and compares versions; a newer one sets
 * UpdateFound and DownloadLink, after which the same button opens the link. When set, the two
 * static hooks take the place of the network and the desktop.
 */
#include "service/settings/uInternetServices.h"

#include "service/settings/uBottomButtons.h"

#include "core/data/uDnDataSet.h"
#include "core/references/uRefValues.h"
#include "core/util/uFileUtils.h"
#include "core/util/uMessageBox.h"
#include "core/util/uSystemInfo.h"
#include "platform/cds/uClientDataSet.h"
#include "shell/console/uAppConsole.h"
#include "shell/mainwindow/uMDIFormFactory.h"
#include "shell/mainwindow/uShellServices.h"

#include <QAction>
#include <QApplication>
#include <QAuthenticator>
#include <QEventLoop>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QNetworkAccessManager>
#include <QNetworkProxyFactory>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace InternetServices {

namespace {

// One address shared by the whole program, created on first use. While it is empty, UpdateServer
// falls back to the maker's site.
QUrl& ConfiguredServer()
{
    static QUrl server;
    return server;
}

const QString kLetterWindow = QStringLiteral("ISLetterForm_");
const QString kUpdateWindow = QStringLiteral("ISUpdateForm_");
// Used twice in PostOnce: as the transfer timeout and, with one second added, as the limit on the
// whole exchange.
constexpr int kTimeoutMs = 15000;

// One POST over the network; a connection that could not be made is told apart (for the fallback
// from HTTPS to HTTP).
TUpdateResponse PostOnce(const QUrl& address, const QByteArray& form, bool* noConnection)
{
    *noConnection = false;
    QNetworkAccessManager manager;
    QObject::connect(&manager, &QNetworkAccessManager::proxyAuthenticationRequired, &manager,
                     [](const QNetworkProxy&, QAuthenticator* auth) {
                         // Asked each time the proxy wants them; never kept.
                         bool ok = false;
                         const QString login = QInputDialog::getText(nullptr, QStringLiteral("Логин прокси"),
                                                                     QStringLiteral("Логин прокси"), QLineEdit::Normal,
                                                                     QString(), &ok);
                         // Returning without filling the authenticator leaves the request to end
                         // with a proxy authentication error. That error is not counted as a
                         // missing connection, so no second attempt over HTTP follows.
                         if (!ok || login.isEmpty())
                             return;
                         const QString password = QInputDialog::getText(nullptr, QStringLiteral("Пароль прокси"),
                                                                        QStringLiteral("Пароль прокси"), QLineEdit::Password,
                                                                        QString(), &ok);
                         if (!ok || password.isEmpty())
                             return;
                         auth->setUser(login);
                         auth->setPassword(password);
                     });
    QNetworkRequest request(address);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/x-www-form-urlencoded"));
    request.setRawHeader("Accept", "text/html, */*");
    // Redirects are followed, but not from HTTPS down to HTTP.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    request.setTransferTimeout(kTimeoutMs);
    QNetworkReply* reply = manager.post(request, form);
    QByteArray body;
    bool cut = false;
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::readyRead, &loop, [&] {
        // At most one byte beyond the limit is ever taken. That extra byte is what tells an
        // overlong reply from one of exactly kMaxReplySize, without storing the rest.
        body += reply->read(kMaxReplySize + 1 - body.size());
        if (body.size() > kMaxReplySize) {
            cut = true;
            reply->abort();
        }
    });
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    // The transfer timeout restarts whenever data moves, so a slow trickle could outlast it; this
    // timer ends the exchange after 15000 + 1000 = 16000 ms in any case. With the loop as its
    // context the timer goes when the function returns, so it cannot reach the deleted reply.
    QTimer::singleShot(kTimeoutMs + 1000, &loop, [reply] { reply->abort(); });
    // A reply that has already finished would not signal again, and the loop would never quit.
    // User input is held back during the wait, so no click can start a second request.
    if (!reply->isFinished())
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    TUpdateResponse response;
    // Takes what arrived after the last readyRead, under the same limit. After a cut the body is
    // already one byte over, so nothing more is read.
    if (!cut)
        body += reply->read(kMaxReplySize + 1 - body.size());
    if (cut || body.size() > kMaxReplySize) {
        // Longer than any reply of the server: cut off, and not the reply's format then.
        response.Ok = true;
        response.Body = body.left(kMaxReplySize);
        response.Truncated = true;
    } else if (reply->error() == QNetworkReply::NoError) {
        response.Ok = true;
        response.Body = body;
    } else {
        response.Error = reply->errorString();
        // These errors mean that no usable connection came about, which is what the fallback asks
        // for. An HTTP status such as 404 or an abort by the timer is not among them, so neither
        // costs a second attempt.
        const QNetworkReply::NetworkError e = reply->error();
        *noConnection = e == QNetworkReply::ConnectionRefusedError || e == QNetworkReply::HostNotFoundError
                        || e == QNetworkReply::SslHandshakeFailedError || e == QNetworkReply::RemoteHostClosedError
                        || e == QNetworkReply::UnknownNetworkError || e == QNetworkReply::ProtocolFailure
                        || e == QNetworkReply::ProtocolUnknownError;
    }
    // The body and the error text are already in the response, and the manager, declared earlier,
    // still exists here.
    delete reply;
    return response;
}

}  // namespace

// Names the first blank field in the order checked, so the user is told of one at a time; an empty
// result means the letter is complete. Spaces alone count as blank, but trimming serves only the
// test and the letter keeps the text as typed.
QString MissingField(const TLetter& letter)
{
    if (letter.Organisation.trimmed().isEmpty())
        return QStringLiteral("Не заполнено наименование организации");
    if (letter.Contact.trimmed().isEmpty())
        return QStringLiteral("Не заполнено контактное лицо");
    if (letter.Phone.trimmed().isEmpty())
        return QStringLiteral("Не заполнен контактный телефон");
    if (letter.Text.trimmed().isEmpty())
        return QStringLiteral("Не заполнен текст письма");
    return {};
}

QString LetterSubject(const QString& applicationKind)
{
    return applicationKind == QStringLiteral("ЛОРТ") ? QStringLiteral("Расчет заработной платы")
                                                     : QStringLiteral("Бухгалтерия предприятия");
}

QString LetterBody(const TLetter& l)
{
    // Empty strings stand for the blank lines between the sections of the letter.
    const QStringList lines = {
        QStringLiteral("Добрый день, Разработчики!"),
        QStringLiteral("Я использую:"),
        QStringLiteral("  Программный продукт - ") + l.ProductTitle + QStringLiteral(" (Версия ") + l.ProductVersion + QLatin1Char(')'),
        QStringLiteral("  Конфигурацию - ") + l.Configuration,
        QString(),
        QStringLiteral("Сведения о компьютере:"),
        QStringLiteral("  Операционная система - ") + l.Facts.OperatingSystem,
        QStringLiteral("  Имя компьютера - ") + l.Facts.ComputerName,
        QStringLiteral("  Имя пользователя - ") + l.Facts.UserName.left(127),
        QStringLiteral("  Процессор - ") + l.Facts.Processor,
        QStringLiteral("  Версия BIOS - ") + l.Facts.Bios,
        QStringLiteral("  Оперативная память - ") + QString::number(l.Facts.MemoryMiB) + QStringLiteral(" МБ"),
        QString(),
        QStringLiteral("Текст письма:"),
        l.Text,
        QString(),
        QStringLiteral("Контактная информация:"),
        QStringLiteral("  Организация - ") + l.Organisation,
        QStringLiteral("  Контактное лицо - ") + l.Contact,
        QStringLiteral("  Контактный Телефон - ") + l.Phone,
    };
    QString body = lines.join(QStringLiteral("\r\n"));
    // The joined lines end in CR LF while the user's text may hold bare LF. Everything is first
    // brought down to LF and then raised to CR LF; without the first step an existing CR LF would
    // become CR CR LF.
    body.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    return body;
}

QUrl LetterLink(const TLetter& letter, const QString& address)
{
    // Every character outside the unreserved set goes as UTF-8 percent codes, so that no text of
    // the letter can add or change a field of the link.
    const QByteArray subject = QUrl::toPercentEncoding(LetterSubject(letter.ApplicationKind));
    // A space becomes %20, a line end %0D%0A and an ampersand %26, so the body stays one field
    // however the user writes it.
    const QByteArray body = QUrl::toPercentEncoding(LetterBody(letter));
    const QByteArray to = QUrl::toPercentEncoding(address, "@");
    // The parts are already encoded, so the link is read as encoded text. StrictMode accepts it as
    // it stands and repairs nothing.
    return QUrl::fromEncoded("mailto:" + to + "?subject=" + subject + "&body=" + body, QUrl::StrictMode);
}

TProgramKind ProgramKindOf(const QString& applicationKind, const QString& organisationType)
{
    // Tested first, so this kind gets number 2 whatever the organisation type says. The number
    // goes to the server as "progid", and the page is the one named to the user when a check
    // fails.
    if (applicationKind == QStringLiteral("ЛОРТ"))
        return {2, QStringLiteral("/download/pakest.php")};
    if (organisationType.trimmed() == QStringLiteral("2"))
        return {3, QStringLiteral("/download/pakeri.php")};
    return {1, QStringLiteral("/download/pakemol.php")};
}

bool ParseUpdateReply(const QByteArray& raw, TUpdateReply* reply, QString* error)
{
    *reply = {};
    // Tested on the raw bytes and case-sensitively, so an HTML page sent in place of a reply is
    // refused before anything is parsed.
    if (!raw.startsWith("version=")) {
        *error = QStringLiteral("Неверные параметры ответа");
        return false;
    }
    const QString text = QString::fromUtf8(raw);
    for (const QString& pair : text.split(QLatin1Char('&'))) {
        const qsizetype eq = pair.indexOf(QLatin1Char('='));
        // A piece without a name before "=" is skipped. Only the first "=" divides, so
        // "link=/a?b=1" gives the value "/a?b=1". Names are trimmed and put in lower case, which
        // is why the form looks them up as "date", "link" and "descr".
        if (eq > 0)
            reply->Pairs.insert(pair.left(eq).trimmed().toLower(), pair.mid(eq + 1));
    }
    // The version: from the second character after the first "=" to the first "&".
    const qsizetype eq = raw.indexOf('=');
    qsizetype end = raw.indexOf('&');
    if (end < 0)
        end = raw.size();
    // The guard covers a reply that ends right after "version=": there eq + 2 is 9 and end is 8,
    // so the version is empty and fails the digit test.
    const QString version = eq + 2 <= end ? QString::fromLatin1(raw.mid(eq + 2, end - eq - 2)).trimmed() : QString();
    reply->Compact = version.left(6);
    bool digits = reply->Compact.size() == 6;
    for (const QChar c : reply->Compact)
        digits = digits && c.isDigit();
    // On this path the function returns false with Pairs and Compact already filled, so callers
    // must go by the result and not by the contents.
    if (!digits) {
        *error = QStringLiteral("Ошибка при получении данных");
        return false;
    }
    return true;
}

bool IsUpdateNewer(const QString& compact, const QString& installed)
{
    if (compact.size() < 6)
        return false;
    // The six digits divide as 1, 1, 2 and 2: "230415" becomes 2, 3, 04 and 15.
    const QStringList serverParts = {compact.mid(0, 1), compact.mid(1, 1), compact.mid(2, 2), compact.mid(4, 2)};
    const QStringList ours = installed.trimmed().split(QLatin1Char('.'));
    if (ours.size() < 4)
        return false;
    for (int i = 0; i < 4; ++i) {
        bool ok1 = false, ok2 = false;
        const int server = serverParts.at(i).toInt(&ok1);
        const int mine = ours.at(i).trimmed().toInt(&ok2);
        if (!ok1 || !ok2)
            return false;
        if (server != mine)
            return server > mine;
    }
    return false;
}

QString CompactVersionText(const QString& compact)
{
    return compact.mid(0, 1) + QLatin1Char('.') + compact.mid(1, 1) + QLatin1Char('.') + compact.mid(2, 2) + QLatin1Char('.')
           + compact.mid(4, 2);
}

QString StripReleaseNotes(const QString& source)
{
    QString text = source;
    // Each pass removes one tag, from the first "<" to the next ">", so the text shrinks and the
    // loop ends. A "<" that is never closed also ends it and stays in the text.
    for (;;) {
        const qsizetype open = text.indexOf(QLatin1Char('<'));
        if (open < 0)
            break;
        const qsizetype close = text.indexOf(QLatin1Char('>'), open);
        if (close < 0)
            break;
        text.remove(open, close - open + 1);
    }
    text.remove(QStringLiteral("Скачать"));
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    // One replace pass only halves a run of line ends: four become two, then one, hence the loop.
    // It relies on CR LF having been reduced to LF above. Afterwards at most one line end can lead
    // the text, so removing a single one is enough.
    while (text.contains(QStringLiteral("\n\n")))
        text.replace(QStringLiteral("\n\n"), QStringLiteral("\n"));
    if (text.startsWith(QLatin1Char('\n')))
        text.remove(0, 1);
    return text;
}

TUpdateResponse PostOverNetwork(const QUrl& address, const QByteArray& form)
{
    // The static initialiser runs once, at the first request. It switches proxy lookup to the
    // system's settings for the whole application, not just for this request.
    static const bool systemProxy = [] {
        QNetworkProxyFactory::setUseSystemConfiguration(true);
        return true;
    }();
    Q_UNUSED(systemProxy);
    bool noConnection = false;
    TUpdateResponse response = PostOnce(address, form, &noConnection);
    // Only an HTTPS address that could not be connected to is tried again, and only once; a server
    // that answered with an error keeps its first response.
    if (!response.Ok && noConnection && address.scheme() == QLatin1String("https")) {
        // The server does not offer HTTPS: the same request in plain HTTP.
        QUrl plain = address;
        plain.setScheme(QStringLiteral("http"));
        // Port 443 belongs to HTTPS, so it is cleared and HTTP uses its own default. Any other
        // explicit port is kept.
        if (plain.port() == 443)
            plain.setPort(-1);
        response = PostOnce(plain, form, &noConnection);
    }
    return response;
}

QUrl UpdateServer()
{
    // A server that was set takes precedence. The default address starts with HTTPS, and
    // PostOverNetwork may drop to HTTP from there.
    if (!ConfiguredServer().isEmpty())
        return ConfiguredServer();
    return QUrl(QStringLiteral("https://") + MakerContacts().WebSite);
}

void SetUpdateServer(const QUrl& server)
{
    // Setting an empty address brings the default back.
    ConfiguredServer() = server;
}

QUrl DownloadLink(const QUrl& server, const QString& link)
{
    const QString path = link.trimmed();
    if (path.isEmpty())
        return {};
    // A relative link is completed from the server's address, while a full one, or one that starts
    // with "//" and a host, keeps its own host. The result must then match the server's host and
    // port and be HTTP or HTTPS; otherwise the empty address tells the caller there is nothing to
    // open. An unstated port counts as -1 on both sides.
    const QUrl target = server.resolved(QUrl(path));
    if (!target.isValid() || target.host().compare(server.host(), Qt::CaseInsensitive) != 0 || target.port() != server.port()
        || (target.scheme() != QLatin1String("http") && target.scheme() != QLatin1String("https")))
        return {};
    return target;
}

}  // namespace InternetServices

using namespace InternetServices;

// Empty by default. Being static, a hook applies to all windows of the class until it is cleared.
TUpdateSource TInternetServicesForm::UpdateSourceHook;
std::function<bool(const QUrl&)> TInternetServicesForm::OpenLinkHook;

TInternetServicesForm::TInternetServicesForm(QObject* owner, const QString& caption, int imageIndex, const QString& windowName,
                                             QWidget* parent)
    : TCustomMDIForm(owner, caption, imageIndex, windowName, QString(), QString(), 0, parent)
{
    // Closing destroys the window, so nothing may keep using the form after that.
    setAttribute(Qt::WA_DeleteOnClose);
    // Any name other than the update window's gives the letter mode. The mode is fixed here
    // because the names, the visible fields and the button below depend on it.
    UpdateMode = windowName == kUpdateWindow;
    SaveFormName = UpdateMode ? QStringLiteral("ISUpdateForm") : QStringLiteral("ISLetterForm");
    ObjectKey = UpdateMode ? QStringLiteral("ОБРАБОТКА.ОБНОВЛЕНИЕ_СИСТЕМЫ") : QStringLiteral("ОБРАБОТКА.НАПИСАТЬ_ПИСЬМО");
    InstalledVersion = GetFileVersionText(false);
    if (TAppConsole* console = AppConsole())
        setProperty("HelpContext", console->HelpContextByKind(ObjectKey));
    ApplyUserLook(this);
    if (ControlBar1)
        ControlBar1->hide();

    auto* body = new QVBoxLayout(ctPanelMain);
    ctPanelTop = new QWidget(ctPanelMain);
    ctPanelTop->setObjectName(QStringLiteral("ctPanelTop"));
    auto* top = new QFormLayout(ctPanelTop);
    // Makes one named edit with its caption as a row of the form and returns it, so that the three
    // fields are built alike.
    auto edit = [this, top](const char* name, const QString& caption) {
        auto* e = new QLineEdit(ctPanelTop);
        e->setObjectName(QString::fromLatin1(name));
        top->addRow(caption, e);
        return e;
    };
    ctLabeledEditOrgName = edit("ctLabeledEditOrgName", QStringLiteral("Наименование организации:"));
    ctLabeledEditContactFace = edit("ctLabeledEditContactFace", QStringLiteral("Контактное лицо:"));
    ctLabeledEditContactPhone = edit("ctLabeledEditContactPhone", QStringLiteral("Конт. телефон"));
    body->addWidget(ctPanelTop);
    ctGroupBoxText = new QGroupBox(QStringLiteral("Текст Письма"), ctPanelMain);
    ctGroupBoxText->setObjectName(QStringLiteral("ctGroupBoxText"));
    auto* inside = new QVBoxLayout(ctGroupBoxText);
    ctMemoText = new QPlainTextEdit(ctGroupBoxText);
    ctMemoText->setObjectName(QStringLiteral("ctMemoText"));
    ctMemoText->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    ctMemoText->setMinimumSize(480, 200);
    inside->addWidget(ctMemoText);
    body->addWidget(ctGroupBoxText, 1);

    cmdSend = AddWindowAction(this, "cmdSend", QStringLiteral("Послать"), QString(), "MAIL");
    cmdClose = AddWindowAction(this, "cmdClose", QStringLiteral("Закрыть"), QString(), "EXIT");
    cmdUpdate = AddWindowAction(this, "cmdUpdate", QStringLiteral("Проверить"), QString(), "REFRESH");
    connect(cmdSend, &QAction::triggered, this, &TInternetServicesForm::cmdSendExecute);
    connect(cmdUpdate, &QAction::triggered, this, &TInternetServicesForm::cmdUpdateExecute);
    connect(cmdClose, &QAction::triggered, this, &QWidget::close);
    // All three actions exist in both modes, but only the one for the current mode gets the
    // processing button.
    QAction* process = UpdateMode ? cmdUpdate : cmdSend;
    ctDnButtonProcess = AddBottomButton(this, "ctDnButtonProcess", process->text(), process);
    ctBitBtnCancel = AddBottomButton(this, "ctBitBtnCancel", QStringLiteral("Закрыть"), cmdClose);
    // CheckForUpdate renames the action once a newer version is found, and this connection carries
    // the new text to the button.
    connect(process, &QAction::changed, ctDnButtonProcess, [this, process] { ctDnButtonProcess->setText(process->text()); });

    // In this mode the letter's text box becomes a read-only log of the check, and the sender's
    // fields are hidden.
    if (UpdateMode) {
        ctPanelTop->hide();
        setWindowTitle(QStringLiteral("Проверка обновления"));
        ctGroupBoxText->setTitle(QStringLiteral("Статус обновления"));
        ctMemoText->setReadOnly(true);
        ctMemoText->setPlainText(QStringLiteral("Перед проверкой обновления, Вы должны быть подключены к интернету"));
    } else {
        PresetLetter();
    }
    // The window is fitted to the main panel only when no settings of its own were loaded.
    if (!LoadFormSettings())
        FitToMainPanel();
}

TInternetServicesForm::~TInternetServicesForm()
{
    SaveFormSettings();
}

void TInternetServicesForm::PresetLetter()
{
    TAppConsole* console = AppConsole();
    // Every early return in this method leaves the remaining fields blank for the user to fill in;
    // MissingField asks for them before sending.
    if (!console)
        return;
    ctLabeledEditContactFace->setText(console->CurrentUserName);
    TDnDataSet* entities = console->DataSetByName(QStringLiteral("URLDataSet"));
    if (!entities || !entities->ctClientDataSet1->Active())
        return;
    // An id of 0 means that no default entity is chosen, and the search is skipped.
    const int id = RefIdOf(console->UserOptionByKey(QStringLiteral("_IDDEFURL_")));
    const bool found = id != 0 && entities->LocateRecord(QStringLiteral("_ID_"), cds::Value(id), true);
    if (!found) {
        // Without a usable default, a single entity is taken as the obvious one. With none or
        // several the fields stay blank, as there is no ground for picking one.
        if (entities->RecordCount() != 1)
            return;
        entities->First();
    }
    // Both values come from the record the data set now stands on, so LocateRecord or First must
    // have run before.
    ctLabeledEditOrgName->setText(entities->GetFieldValue(QStringLiteral("_DESCR_")).toString().trimmed());
    ctLabeledEditContactPhone->setText(entities->GetFieldValue(QStringLiteral("_ADR10_")).toString().trimmed());
}

bool TInternetServicesForm::OpenLink(const QUrl& url, const QString& failure)
{
    // The result tells only whether the link was handed over, not what the mail program or browser
    // then did with it.
    const bool opened = OpenLinkHook ? OpenLinkHook(url) : OpenWithDesktop(url);
    if (!opened)
        ShowMessageBox(failure, QStringLiteral("Ошибка"), MB_ICONERROR);
    return opened;
}

void TInternetServicesForm::cmdSendExecute()
{
    TLetter letter;
    letter.Organisation = ctLabeledEditOrgName->text();
    letter.Contact = ctLabeledEditContactFace->text();
    letter.Phone = ctLabeledEditContactPhone->text();
    letter.Text = ctMemoText->toPlainText();
    // Checked before the computer's details are read, so an incomplete letter costs nothing and
    // the typed text stays in the window.
    if (const QString missing = MissingField(letter); !missing.isEmpty()) {
        ShowMessageBox(missing, QStringLiteral("Информация"), MB_ICONINFORMATION);
        return;
    }
    TAppConsole* console = AppConsole();
    letter.ApplicationKind = ShellServices()->ApplicationKind();
    letter.ProductTitle = console ? console->ProductTitle : QString();
    letter.ProductVersion = console ? console->ProductVersion : QString();
    letter.Configuration = ConfigurationTitle();
    letter.Facts = ReadSystemFacts();
    // The program sends nothing itself: the link opens a prepared letter in the mail program. If
    // that fails, the message gives the address to write to.
    OpenLink(LetterLink(letter, MakerContacts().EMail),
             QStringLiteral("Письмо не передано: на компьютере не найдена почтовая программа. Напишите по адресу ")
                 + MakerContacts().EMail + QLatin1Char('.'));
}

void TInternetServicesForm::cmdUpdateExecute()
{
    // The one button has two stages. Until a newer version is found, each press checks again; from
    // then on a press opens the link, and this window does not repeat the check.
    if (!UpdateFound) {
        CheckForUpdate();
        return;
    }
    // The reply gave no link or an unacceptable one, so there is nothing to open.
    if (DownloadLink.isEmpty())
        return;
    AddLine(QStringLiteral("Загрузка обновления..."));
    OpenLink(DownloadLink, QStringLiteral("Не удалось открыть страницу ") + DownloadLink.toString()
                               + QStringLiteral(": на компьютере не найдена программа для просмотра веб-страниц."));
}

void TInternetServicesForm::AddLine(const QString& line)
{
    ctMemoText->appendPlainText(line);
}

QStringList TInternetServicesForm::MemoLines() const
{
    // Splitting an empty text still gives one empty line, so the list has a first element, which
    // CheckForUpdate relies on.
    return ctMemoText->toPlainText().split(QLatin1Char('\n'));
}

void TInternetServicesForm::CheckForUpdate()
{
    const TProgramKind kind = ProgramKindOf(ShellServices()->ApplicationKind(), ShellServices()->GeneralOption(QStringLiteral("_ORGTYPE_")));
    const QUrl server = UpdateServer();
    // Prepared in advance because both failure paths below end with this advice.
    const QString manual = QStringLiteral("Повторите попытку позже или проверьте наличие обновление вручную на странице ")
                           + server.resolved(QUrl(kind.ManualPage)).toString();
    cmdUpdate->setEnabled(false);
    CanClose = false;
    struct TRestore
    {
        // The destructor runs on every way out of the method, early returns and exceptions
        // included, so the action and CanClose cannot stay blocked after a failed check.
        TInternetServicesForm* Form;
        ~TRestore()
        {
            Form->cmdUpdate->setEnabled(true);
            Form->CanClose = true;
        }
    } restore{this};
    // Lets the disabled button be painted before the wait. User input is left out, so a pending
    // click cannot start the check a second time.
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    ctMemoText->clear();
    AddLine(QStringLiteral("Соединение с сервером обновлений..."));
    // Without this the line just added might not appear until the request is over.
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    const QByteArray form = "progid=" + QByteArray::number(kind.ProgId);
    const QUrl address = server.resolved(QUrl(QStringLiteral("/download/update.php")));
    const TUpdateResponse response = UpdateSourceHook ? UpdateSourceHook(address, form) : PostOverNetwork(address, form);
    if (!response.Ok) {
        AddLine(QStringLiteral("Ошибка при соединении с сервером обновлений"));
        AddLine(manual);
        return;
    }
    // The log was cleared and holds one line so far, so index 0 is the connection line and "OK" is
    // joined to its end.
    QStringList lines = MemoLines();
    lines[0] += QStringLiteral("OK");
    ctMemoText->setPlainText(lines.join(QLatin1Char('\n')));
    TUpdateReply reply;
    QString error;
    // A cut reply is not parsed at all, even if its beginning looks right. The error text is then
    // still empty, which is why the message is chosen separately.
    if (response.Truncated || !ParseUpdateReply(response.Body, &reply, &error)) {
        AddLine(response.Truncated ? QStringLiteral("Неверные параметры ответа") : error);
        AddLine(manual);
        return;
    }
    if (!IsUpdateNewer(reply.Compact, InstalledVersion)) {
        AddLine(QStringLiteral("У вас установлена последняя версия!"));
        return;
    }
    cmdUpdate->setText(QStringLiteral("Загрузить"));
    // From here on the next press takes the download branch of cmdUpdateExecute.
    UpdateFound = true;
    const QString date = reply.Pairs.contains(QStringLiteral("date")) ? QStringLiteral(" от ") + reply.Pairs.value(QStringLiteral("date")) : QString();
    // The member has the same name as the function and hides it inside the class, so the call
    // needs the namespace.
    DownloadLink = reply.Pairs.contains(QStringLiteral("link")) ? InternetServices::DownloadLink(server, reply.Pairs.value(QStringLiteral("link"))) : QUrl();
    AddLine(QStringLiteral("Версия на сервере - ") + CompactVersionText(reply.Compact) + date);
    // Keeps what follows the first space of the longer version text. Without a space the result is
    // empty, and the line shows the version alone.
    QString fileDate = GetFileVersionText(true).section(QLatin1Char(' '), 1);
    AddLine(QStringLiteral("Установленная версия - ") + InstalledVersion + (fileDate.isEmpty() ? QString() : QLatin1Char(' ') + fileDate));
    if (reply.Pairs.contains(QStringLiteral("descr"))) {
        AddLine(QString());
        AddLine(QStringLiteral("Описание релиза:"));
        AddLine(StripReleaseNotes(reply.Pairs.value(QStringLiteral("descr"))));
    }
    // Tells a refused link from a missing one: the note appears only when the server sent a link
    // that is not blank and DownloadLink turned it down.
    if (reply.Pairs.contains(QStringLiteral("link")) && DownloadLink.isEmpty() && !reply.Pairs.value(QStringLiteral("link")).trimmed().isEmpty())
        AddLine(QStringLiteral("Ссылка ведет не на сайт сервера обновлений и не открывается."));
    AddLine(QStringLiteral("Ссылка - ") + DownloadLink.toString());
}

void TInternetServicesForm::keyPressEvent(QKeyEvent* e)
{
    // Escape is used up here and does not reach the base class; all other keys do.
    if (e->key() == Qt::Key_Escape) {
        close();
        return;
    }
    TCustomMDIForm::keyPressEvent(e);
}

void TInternetServicesForm::Register()
{
    // Both windows are opened through this one class name, and the window name passed along
    // selects the mode.
    MDIFormFactory().Register(QStringLiteral("TInternetServicesForm"), [](const TMDIFormParams& p) -> QWidget* {
        auto* form = new TInternetServicesForm(p.Owner, p.Caption, p.ImageIndex, p.WindowName);
        form->ShowInMainWindow();
        return form;
    });
}
