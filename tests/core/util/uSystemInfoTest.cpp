/*
 * Tests the system queries: registry values read from a text file in registry-export style, the
 * system version line, the computer name and font, and the opening of help pages. The registry
 * file path and the help opener are process-wide settings, so those tests save the old value,
 * install their own and put the old one back at the end. Values that do not exist come back as
 * empty strings, not as invalid variants.
 */
#include "core/util/uSystemInfo.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {

TEST(SystemInfo, RegistryStandIn)
{
    QTemporaryDir dir;
    const QString ini = dir.filePath(QStringLiteral("registry.ini"));
    QFile file(ini);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The text gathers the cases read below: a comment line, spaces around "=", a hexadecimal
    // number, a malformed number and "@" for the unnamed value.
    file.write("; test values\n"
               "[HKEY_CURRENT_USER\\Software\\Debeton]\n"
               "Path = /opt/Дебетон\n"
               "Count=dword:0000001f\n"
               "Broken=dword:zz\n"
               "@=default\n"
               "[HKEY_LOCAL_MACHINE\\HARDWARE\\DESCRIPTION\\System]\n"
               "SystemBiosVersion=TEST BIOS 1.0\n");
    // Closing writes the buffered text to disk before the reader opens the same file.
    file.close();
    const QString previous = RegistryFilePath();
    SetRegistryFilePath(ini);
    // Backslashes around the key and the letter case of the value name make no difference, and the
    // spaces around "=" are dropped.
    EXPECT_EQ(ReadRegistryValue(HKEY_CURRENT_USER, QStringLiteral("\\Software\\Debeton\\"), QStringLiteral("path")),
              QVariant(QStringLiteral("/opt/Дебетон")));
    // The dword is hexadecimal and read as a decimal number: 1f is 1 * 16 + 15 = 31.
    EXPECT_EQ(ReadRegistryValue(HKEY_CURRENT_USER, QStringLiteral("Software\\Debeton"), QStringLiteral("Count")).toString(),
              QStringLiteral("31"));
    // "zz" is no hexadecimal number, so the value reads as empty instead of giving the raw text.
    EXPECT_EQ(ReadRegistryValue(HKEY_CURRENT_USER, QStringLiteral("Software\\Debeton"), QStringLiteral("Broken")),
              QVariant(QString()));
    // An empty value name reads the "@" line.
    EXPECT_EQ(ReadRegistryValue(HKEY_CURRENT_USER, QStringLiteral("Software\\Debeton"), QString()),
              QVariant(QStringLiteral("default")));
    EXPECT_EQ(ReadRegistryValue(HKEY_CURRENT_USER, QStringLiteral("Software\\Debeton"), QStringLiteral("Absent")),
              QVariant(QString()));
    // The same key under the other root is not found: the roots are kept apart.
    EXPECT_EQ(ReadRegistryValue(HKEY_LOCAL_MACHINE, QStringLiteral("Software\\Debeton"), QStringLiteral("Path")),
              QVariant(QString()));
    EXPECT_EQ(ReadRegistryValue(HKEY_LOCAL_MACHINE, QStringLiteral("\\HARDWARE\\DESCRIPTION\\System\\"),
                                QStringLiteral("SystemBiosVersion")),
              QVariant(QStringLiteral("TEST BIOS 1.0")));
    // The processor comes from the system; it is a text in any case.
    EXPECT_EQ(ReadRegistryValue(HKEY_LOCAL_MACHINE, QStringLiteral("\\HARDWARE\\DESCRIPTION\\System\\CentralProcessor\\0\\"),
                                QStringLiteral("Identifier")).typeId(), QMetaType::QString);
    // No stand-in file at all.
    SetRegistryFilePath(dir.filePath(QStringLiteral("absent.ini")));
    EXPECT_EQ(ReadRegistryValue(HKEY_CURRENT_USER, QStringLiteral("Software\\Debeton"), QStringLiteral("Path")),
              QVariant(QString()));
    SetRegistryFilePath(previous);
}

TEST(SystemInfo, SystemVersionText)
{
    // PRETTY_NAME wins over NAME, the machine type gives the bit width, and the kernel release
    // becomes the build.
    EXPECT_EQ(FormatSystemVersionText(QStringLiteral("NAME=\"Debian GNU/Linux\"\nPRETTY_NAME=\"Debian GNU/Linux 12 (bookworm)\"\n"),
                                      QStringLiteral("6.1.0-18-amd64"), QStringLiteral("x86_64")),
              QStringLiteral("Debian GNU/Linux 12 (bookworm), 64-bit (build 6.1.0-18-amd64)"));
    // Without PRETTY_NAME the name and version are joined, single quotes are removed, and an empty
    // kernel release leaves out the build part.
    EXPECT_EQ(FormatSystemVersionText(QStringLiteral("NAME=Alt\nVERSION='10'\n"), QString(), QStringLiteral("i386")),
              QStringLiteral("Alt 10, 32-bit"));
    EXPECT_EQ(FormatSystemVersionText(QStringLiteral("garbage without equals\n=\n"), QString(), QString()), QString());
    // A kernel release alone is enough for a text, with "Linux" as the name; with nothing usable,
    // as above, the result is empty.
    EXPECT_EQ(FormatSystemVersionText(QString(), QStringLiteral("6.1"), QString()), QStringLiteral("Linux (build 6.1)"));
    EXPECT_FALSE(GetWindowsVersionText().isEmpty());
}

TEST(SystemInfo, ComputerFontAndEngine)
{
    const QString name = GetComputerNameText();
    EXPECT_FALSE(name.isEmpty());
    // 15 characters is the limit of a NetBIOS computer name.
    EXPECT_LE(name.size(), 15);
    EXPECT_FALSE(GetSystemMessageFontName().isEmpty());
    EXPECT_TRUE(IsBDEAvailable());
}

TEST(SystemInfo, HelpIsOpenedByTheDesktopViewer)
{
    QTemporaryDir dir;
    // The folder has the base name of the .chm file and lies beside it. The .chm itself is not
    // created: the pages are taken from the folder.
    QDir(dir.path()).mkpath(QStringLiteral("Dnhelp"));
    const auto write = [&dir](const QString& name) {
        QFile f(dir.filePath(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("<html></html>");
    };
    write(QStringLiteral("Dnhelp/index.html"));
    write(QStringLiteral("Dnhelp/120.html"));
    const QString chm = dir.filePath(QStringLiteral("Dnhelp.chm"));
    std::vector<QUrl> opened;
    // The replacement records the address instead of starting a viewer; its true makes the call
    // return 1.
    const THelpUrlOpener previous = SetHelpUrlOpener([&opened](const QUrl& url) {
        opened.push_back(url);
        return true;
    });
    // Topic 120 has its own page. Topic 999 has none and falls back to index.html, which is also
    // what a call without a topic number opens.
    EXPECT_EQ(CallHtmlHelp(nullptr, chm, HH_HELP_CONTEXT, 120), 1);
    EXPECT_EQ(CallHtmlHelp(nullptr, chm, HH_HELP_CONTEXT, 999), 1);
    EXPECT_EQ(CallHtmlHelp(nullptr, chm, HH_DISPLAY_TOPIC, 0), 1);
    // Closing opens nothing and gives 0, and so does a help file without a page folder, so the
    // opener is reached three times in five calls.
    EXPECT_EQ(CallHtmlHelp(nullptr, chm, HH_CLOSE_ALL, 0), 0);
    EXPECT_EQ(CallHtmlHelp(nullptr, dir.filePath(QStringLiteral("Other.chm")), HH_DISPLAY_TOPIC, 0), 0);
    ASSERT_EQ(opened.size(), 3u);
    EXPECT_EQ(opened[0], QUrl::fromLocalFile(dir.filePath(QStringLiteral("Dnhelp/120.html"))));
    EXPECT_EQ(opened[1], QUrl::fromLocalFile(dir.filePath(QStringLiteral("Dnhelp/index.html"))));
    EXPECT_EQ(opened[2], QUrl::fromLocalFile(dir.filePath(QStringLiteral("Dnhelp/index.html"))));
    // The opener holds a reference to the local list, so it must be replaced before the list goes
    // away.
    SetHelpUrlOpener(previous);
}

} // namespace
