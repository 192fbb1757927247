#pragma once
// TInternetServicesForm: by its window name either the letter to the maker's technical support
// ("ISLetterForm_"), handed to the desktop's mail program as a "mailto:" link with the program's and
// the computer's particulars, or the check of the maker's update server for a newer version
// ("ISUpdateForm_"), whose download page is then opened in the browser. The rules (the letter's
// text and checks, the update request and the reading of its reply) are plain functions the tests
// reach without a screen; the network and the desktop are reached through replaceable hooks.

#include "service/settings/uAboutSystemForm.h"
#include "shell/mdi/uCustomMDIForm.h"

#include <QByteArray>
#include <QMap>
#include <QUrl>

#include <functional>

class QAction;
class QGroupBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace InternetServices {

// ---- the letter ----
struct TLetter
{
    QString Organisation, Contact, Phone, Text;
    QString ApplicationKind;   // "ЛОРТ" for the payroll edition
    QString ProductTitle, ProductVersion, Configuration;
    TSystemFacts Facts;
};
// The first empty field (trimmed) in the order organisation, contact, phone, text, as its message;
// empty when all are filled.
QString MissingField(const TLetter& letter);
// The subject line of the edition.
QString LetterSubject(const QString& applicationKind);
// The body: the greeting and the lines of the particulars, the text and the contacts, lines
// separated by "\r\n".
QString LetterBody(const TLetter& letter);
// The "mailto:" link to the support address: subject and body percent-encoded as UTF-8.
QUrl LetterLink(const TLetter& letter, const QString& address);

// ---- the update check ----
struct TProgramKind
{
    int ProgId = 1;
    QString ManualPage;   // "/download/pakemol.php"
};
// "ЛОРТ": 2 ("/download/pakest.php"); another kind with the organisation type "2": 3
// ("/download/pakeri.php"); otherwise 1 ("/download/pakemol.php").
TProgramKind ProgramKindOf(const QString& applicationKind, const QString& organisationType);

struct TUpdateReply
{
    QMap<QString, QString> Pairs;   // name -> value
    QString Compact;                // the six characters of the server's version
};
// Reads a reply: false with *error "Неверные параметры ответа" when it does not begin with
// "version=", "Ошибка при получении данных" when it holds no usable version.
bool ParseUpdateReply(const QByteArray& raw, TUpdateReply* reply, QString* error);
// Whether the server's compact version (major, minor, two-digit release, two-digit build) is newer
// than the installed one ("1.5.10.20"); a part that is no number gives false.
bool IsUpdateNewer(const QString& compact, const QString& installed);
// "2.0.00.00" from "200000".
QString CompactVersionText(const QString& compact);
// The release notes without tags, without "Скачать", with single line breaks and no leading one.
QString StripReleaseNotes(const QString& text);

// What a request to the update server gave: the reply's bytes, or the error when there was none.
struct TUpdateResponse
{
    bool Ok = false;
    bool Truncated = false;   // longer than kMaxReplySize: cut off there
    QByteArray Body;
    QString Error;
};
// Posts the form (progid=<n>) to the address; the default goes over the network (HTTPS first for
// an https server, plain HTTP when the server does not offer it), bounded in time and in size.
using TUpdateSource = std::function<TUpdateResponse(const QUrl& address, const QByteArray& form)>;
TUpdateResponse PostOverNetwork(const QUrl& address, const QByteArray& form);
// The most a reply may hold; a longer one is cut off there (and is not the reply's format then).
constexpr qint64 kMaxReplySize = 64 * 1024;

// The update server (the maker's site by default, "https://" and its host).
QUrl UpdateServer();
void SetUpdateServer(const QUrl& server);
// The download address of a `link` value: on the update server's own site, else empty.
QUrl DownloadLink(const QUrl& server, const QString& link);

}  // namespace InternetServices

class TInternetServicesForm : public TCustomMDIForm
{
    Q_OBJECT
public:
    TInternetServicesForm(QObject* owner, const QString& caption, int imageIndex, const QString& windowName,
                          QWidget* parent = nullptr);
    ~TInternetServicesForm() override;

    bool UpdateMode = false;
    QString ObjectKey;       // "ОБРАБОТКА.НАПИСАТЬ_ПИСЬМО" or "ОБРАБОТКА.ОБНОВЛЕНИЕ_СИСТЕМЫ"
    bool UpdateFound = false;
    QUrl DownloadLink;
    QString InstalledVersion;   // "1.5.10.20" (the program's own by default)

    QWidget* ctPanelTop = nullptr;
    QLineEdit* ctLabeledEditOrgName = nullptr;
    QLineEdit* ctLabeledEditContactFace = nullptr;
    QLineEdit* ctLabeledEditContactPhone = nullptr;
    QGroupBox* ctGroupBoxText = nullptr;
    QPlainTextEdit* ctMemoText = nullptr;
    QPushButton* ctDnButtonProcess = nullptr;
    QPushButton* ctBitBtnCancel = nullptr;
    QAction* cmdSend = nullptr;
    QAction* cmdClose = nullptr;
    QAction* cmdUpdate = nullptr;

    void cmdSendExecute();
    void cmdUpdateExecute();
    void CheckForUpdate();
    // The memo's lines.
    QStringList MemoLines() const;

    // Tests answer in place of the network, the mail program and the browser.
    static InternetServices::TUpdateSource UpdateSourceHook;
    static std::function<bool(const QUrl&)> OpenLinkHook;

    static void Register();

protected:
    void keyPressEvent(QKeyEvent* e) override;

private:
    void AddLine(const QString& line);
    void PresetLetter();
    bool OpenLink(const QUrl& url, const QString& failure);
};
