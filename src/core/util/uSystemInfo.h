#pragma once
// System information, the registry and the help viewer for the about texts, the support letter
// and the main window's help command.
//
// Linux has no registry, no Windows version and no HTML Help engine; the routines keep their
// callers' view:
//   - ReadRegistryValue reads a registry stand-in: an INI file (RegistryFilePath) whose sections
//     are "ROOT\key path" and whose keys are value names; a value "dword:0000001f" is an integer,
//     anything else a string. The processor and BIOS values the program asks for under
//     HKEY_LOCAL_MACHINE "HARDWARE\DESCRIPTION\System..." come from /proc/cpuinfo and
//     /sys/class/dmi/id unless the INI file names them.
//   - GetWindowsVersionText describes the running system from /etc/os-release, the kernel and the
//     processor architecture.
//   - CallHtmlHelp opens the help with the desktop's viewer.

#include <QString>
#include <QUrl>
#include <QVariant>
#include <functional>

class QWidget;

enum TRegistryRoot {
    HKEY_CLASSES_ROOT,
    HKEY_CURRENT_USER,
    HKEY_LOCAL_MACHINE,
    HKEY_USERS,
    HKEY_CURRENT_CONFIG,
};

// The value, or an empty string when the key or the value does not exist.
QVariant ReadRegistryValue(TRegistryRoot root, const QString& keyPath, const QString& valueName);
// The registry stand-in file; by default "Debeton/registry.ini" in the user's configuration folder.
QString RegistryFilePath();
void SetRegistryFilePath(const QString& path);

// "Debian GNU/Linux 12 (bookworm), 64-bit (build 6.1.0-18-amd64)"; empty when nothing is known.
QString GetWindowsVersionText();
// The same text from the contents of an os-release file, the kernel version and the architecture.
QString FormatSystemVersionText(const QString& osRelease, const QString& kernelVersion,
                                const QString& architecture);
// The computer name (at most 15 characters) or "Нет информации".
QString GetComputerNameText();
// The family of the system's general font; "Tahoma" when there is no GUI to ask.
QString GetSystemMessageFontName();
// Whether the engine of the dBASE configurations is there: the program reads dBASE tables itself,
// so it always is.
bool IsBDEAvailable();

// Help commands of the help engine.
enum THelpCommand : int {
    HH_DISPLAY_TOPIC = 0,
    HH_HELP_CONTEXT = 15,
    HH_CLOSE_ALL = 18,
};

// Opens the help: "Dnhelp.chm" stands for the help folder "Dnhelp" beside it, whose pages are
// "<context>.html" and "index.html" (the file itself is opened when there is no such folder).
// HH_HELP_CONTEXT opens the page of the context id in data (index.html when there is none),
// HH_DISPLAY_TOPIC the index, HH_CLOSE_ALL does nothing. Returns 1 when a page was opened, else 0.
int CallHtmlHelp(QWidget* window, const QString& helpFile, int command, quintptr data);
// The help URL of a request (empty when the help does not exist), as CallHtmlHelp opens it.
QUrl HelpUrl(const QString& helpFile, int command, quintptr data);
// How help pages are opened (OpenWithDesktop by default); returns the previous opener.
using THelpUrlOpener = std::function<bool(const QUrl&)>;
THelpUrlOpener SetHelpUrlOpener(THelpUrlOpener opener);

// Opens a page or file with the desktop's program for it (xdg-open). False when the desktop has
// none: no xdg-open, or xdg-open ends at once with a failure (its output is kept, never printed).
// An opener still running after a moment counts as opened.
bool OpenWithDesktop(const QUrl& url);

// The maker's contacts, one for every place that shows or opens them (the configuration dialog,
// the about window, the web pages of the help menu).
struct TMakerContacts
{
    QString WebSite;     // host name, no scheme: "www.debeton.example"
    QString EMail;       // the support address
    QString Telephone;
};
const TMakerContacts& MakerContacts();

// Loads the toolkit's own Russian texts (buttons, file, font and colour dialogs) from the
// system's Qt translations; false when they are not installed (the texts stay English).
bool InstallQtTranslations();
