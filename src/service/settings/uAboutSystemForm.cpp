/*
 * Gathers facts about the program and the computer and shows them as text in a read-only memo.
 * ReadSystemFacts collects the computer's side, AboutSystemText merges it with the console's
 * product data and ConfigurationTitle, and FillInfo puts the result into the memo. This path runs
 * once at construction and again on each refresh. The refresh and exit actions are created first
 * and then given a bottom button each, so button and action share one handler.
 */
#include "service/settings/uAboutSystemForm.h"

#include "core/util/uSystemInfo.h"
#include "service/settings/uBottomButtons.h"
#include "shell/console/uAppConsole.h"
#include "shell/mainwindow/uMDIFormFactory.h"
#include "shell/mainwindow/uShellServices.h"

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <pwd.h>
#include <unistd.h>

namespace uAboutSystemForm {

// Takes the MemTotal figure, given in units of 1024 bytes: "MemTotal:   16384 kB" is simplified,
// split at spaces and gives 16384 * 1024 = 16777216. If the file can't be opened or has no such
// line, the page count times the page size serves instead, and 0 means that neither source
// answered.
qint64 TotalMemoryBytes()
{
    QFile info(QStringLiteral("/proc/meminfo"));
    if (info.open(QIODevice::ReadOnly | QIODevice::Text)) {
        // Read in one go, because files under /proc report a size of 0 and can't be walked by
        // size.
        const QList<QByteArray> lines = info.readAll().split('\n');
        for (const QByteArray& line : lines)
            if (line.startsWith("MemTotal:")) {
                const QList<QByteArray> parts = line.simplified().split(' ');
                if (parts.size() >= 2)
                    return parts.at(1).toLongLong() * 1024;
            }
    }
    const long pages = sysconf(_SC_PHYS_PAGES), size = sysconf(_SC_PAGE_SIZE);
    // sysconf returns -1 for an unknown value. Widening before the multiplication avoids overflow
    // where long has 32 bits.
    return pages > 0 && size > 0 ? qint64(pages) * size : 0;
}

// Goes by the effective user id, so a program started under another account's rights shows that
// account. The USER variable is used when the account has no entry or an empty name.
QString AccountName()
{
    QString name;
    if (const passwd* pw = getpwuid(geteuid()))
        name = QString::fromLocal8Bit(pw->pw_name);
    if (name.isEmpty())
        name = qEnvironmentVariable("USER");
    return name.left(127);
}

}  // namespace uAboutSystemForm

using namespace uAboutSystemForm;

TSystemFacts ReadSystemFacts()
{
    TSystemFacts f;
    f.OperatingSystem = GetWindowsVersionText();
    f.ComputerName = GetComputerNameText();
    f.UserName = AccountName();
    const QString cpu = QStringLiteral("HARDWARE\\DESCRIPTION\\System\\CentralProcessor\\0");
    f.Processor = ReadRegistryValue(HKEY_LOCAL_MACHINE, cpu, QStringLiteral("ProcessorNameString")).toString().trimmed()
                  + QLatin1Char(' ') + ReadRegistryValue(HKEY_LOCAL_MACHINE, cpu, QStringLiteral("Identifier")).toString().trimmed();
    f.Bios = ReadRegistryValue(HKEY_LOCAL_MACHINE, QStringLiteral("HARDWARE\\DESCRIPTION\\System"), QStringLiteral("SystemBiosVersion"))
                 .toString()
                 .trimmed();
    // The placeholder keeps the firmware line from ending in nothing.
    if (f.Bios.isEmpty())
        f.Bios = QStringLiteral("Нет информации");
    // Shifting by 20 divides by 1048576 and drops the remainder: 16777216 bytes give 16.
    f.MemoryMiB = TotalMemoryBytes() >> 20;
    return f;
}

QString ConfigurationTitle()
{
    return ShellServices()->BudgetMode() ? QStringLiteral("Бухгалтерия для бюджетных учреждений")
                                         : QStringLiteral("Бухгалтерия для хозрасчетных организаций");
}

QString AboutSystemText()
{
    // Without a console the product name and version are empty, but the number and order of the
    // lines stay the same.
    TAppConsole* console = AppConsole();
    const TSystemFacts f = ReadSystemFacts();
    const QStringList lines = {
        QStringLiteral("Сведения о программе:"),
        QStringLiteral("  Программный продукт - ") + (console ? console->ProductTitle : QString()) + QStringLiteral(" (Версия ")
            + (console ? console->ProductVersion : QString()) + QLatin1Char(')'),
        QStringLiteral("  Путь запуска - ") + QDir::toNativeSeparators(QCoreApplication::applicationFilePath()),
        QStringLiteral("  Конфигурация - ") + ConfigurationTitle(),
        QStringLiteral("Сведения о компьютере:"),
        QStringLiteral("  Операционная система - ") + f.OperatingSystem,
        QStringLiteral("  Имя компьютера - ") + f.ComputerName,
        QStringLiteral("  Имя пользователя - ") + f.UserName,
        QStringLiteral("  Процессор - ") + f.Processor,
        QStringLiteral("  Версия BIOS - ") + f.Bios,
        QStringLiteral("  Оперативная память - ") + QString::number(f.MemoryMiB) + QStringLiteral(" МБ"),
    };
    return lines.join(QStringLiteral("\r\n"));
}

TAboutSystemForm::TAboutSystemForm(QObject* owner, const QString& caption, int imageIndex, const QString& windowName,
                                   QWidget* parent)
    : TCustomMDIForm(owner, caption, imageIndex, windowName, QStringLiteral("AboutSystemForm"), QString(), 0, parent)
{
    setAttribute(Qt::WA_DeleteOnClose);
    if (ControlBar1)
        ControlBar1->hide();
    auto* layout = new QVBoxLayout(ctPanelMain);
    ctGroupBoxAboutSystem = new QGroupBox(QStringLiteral(" О системе "), ctPanelMain);
    ctGroupBoxAboutSystem->setObjectName(QStringLiteral("ctGroupBoxAboutSystem"));
    auto* inside = new QVBoxLayout(ctGroupBoxAboutSystem);
    ctMemoAboutSystem = new QPlainTextEdit(ctGroupBoxAboutSystem);
    ctMemoAboutSystem->setObjectName(QStringLiteral("ctMemoAboutSystem"));
    ctMemoAboutSystem->setReadOnly(true);
    // The window is fitted before FillInfo has put text into the memo, so this minimum is what
    // gives the memo room.
    ctMemoAboutSystem->setMinimumSize(520, 220);
    inside->addWidget(ctMemoAboutSystem);
    layout->addWidget(ctGroupBoxAboutSystem);
    // The actions must exist before the buttons, since AddBottomButton connects to them and copies
    // their enabled state.
    cmdRefresh = AddWindowAction(this, "cmdRefresh", QStringLiteral("Обновить"), QString(), "REFRESH");
    cmdExit = AddWindowAction(this, "cmdExit", QStringLiteral("Закрыть"), QString(), "EXIT");
    ctBitBtnRefresh = AddBottomButton(this, "ctBitBtnRefresh", QStringLiteral("Обновить"), cmdRefresh);
    ctBitBtnExit = AddBottomButton(this, "ctBitBtnExit", QStringLiteral("Закрыть"), cmdExit);
    connect(cmdRefresh, &QAction::triggered, this, &TAboutSystemForm::cmdRefreshExecute);
    connect(cmdExit, &QAction::triggered, this, &QWidget::close);
    if (!LoadFormSettings())
        FitToMainPanel();
    FillInfo();
}

TAboutSystemForm::~TAboutSystemForm()
{
    // Runs on closing too, as WA_DeleteOnClose makes closing destroy the window.
    SaveFormSettings();
}

void TAboutSystemForm::FillInfo()
{
    ctMemoAboutSystem->setPlainText(AboutSystemText());
}

// Goes through the whole path again, so the facts are read anew. setPlainText replaces the text,
// so repeated refreshes don't pile up.
void TAboutSystemForm::cmdRefreshExecute()
{
    ctMemoAboutSystem->clear();
    FillInfo();
}

void TAboutSystemForm::keyPressEvent(QKeyEvent* e)
{
    if (e->key() == Qt::Key_Escape) {
        close();
        return;
    }
    TCustomMDIForm::keyPressEvent(e);
}

void TAboutSystemForm::Register()
{
    MDIFormFactory().Register(QStringLiteral("TAboutSystemForm"), [](const TMDIFormParams& p) -> QWidget* {
        auto* form = new TAboutSystemForm(p.Owner, p.Caption, p.ImageIndex, p.WindowName);
        form->ShowInMainWindow();
        return form;
    });
}
