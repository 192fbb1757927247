// The storage-engine settings: the fifteen recommended entries written into their sections of the
// settings file (read back by python3's configparser), the rules for reading Booleans and integers,
// a setter that never adds an entry, and the options window's button on the configuration's file.

#include "tDocumentFixture.h"

#include "core/util/uExceptions.h"
#include "core/util/uMessageBox.h"
#include "service/settings/uCommonOptions.h"
#include "service/settings/uDnCFGBDE.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// The text is written as raw bytes, without the Text flag, so the "\r\n" in the callers' strings
// reaches the disk as given. ASSERT_TRUE leaves just this helper: a caller goes on after a failed
// open. The buffer is flushed when f goes out of scope, so the file is complete on return.
void WriteFile(const QString& path, const QByteArray& text)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(text);
}

// "section|key=value" lines of an INI file as configparser reads it, sorted.
QStringList ConfigParserLines(const QString& file)
{
    QProcess p;
    // With interpolation=None a percent sign stays plain text, strict=False accepts repeated keys,
    // and optionxform = str keeps the case of the keys, which configparser would otherwise lower.
    // c.read skips a file it cannot open, so a missing file gives an empty list and not an error.
    const QString script = QStringLiteral(
        "import sys, configparser\n"
        "c = configparser.ConfigParser(interpolation=None, strict=False)\n"
        "c.optionxform = str\n"
        "c.read(sys.argv[1], encoding='cp1251')\n"
        "for s in c.sections():\n"
        "    for k, v in c.items(s):\n"
        "        print(s + '|' + k + '=' + v)\n");
    // Python would otherwise choose its output encoding by the locale, while the output is decoded
    // as UTF-8 below.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("PYTHONIOENCODING"), QStringLiteral("utf-8"));
    p.setProcessEnvironment(env);
    p.start(QStringLiteral("python3"), {QStringLiteral("-c"), script, file});
    p.waitForFinished(30000);
    // EXPECT and not ASSERT, because ASSERT cannot be used in a function that returns a value.
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    QStringList lines = QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    lines.sort();
    return lines;
}

// Builds the expected lines from the table of entries itself, in the "section|key=value" form of
// ConfigParserLines, so a changed recommendation needs no change here. The result is unsorted:
// sort it before comparing whole lists.
QStringList RecommendedLines()
{
    QStringList lines;
    for (const auto& e : TBDEConfig::Entries())
        lines << TBDEConfig::SectionOf(e.Node) + QLatin1Char('|') + QString::fromLatin1(e.Name) + QLatin1Char('=')
                     + QString::fromLatin1(e.Recommended);
    return lines;
}

}  // namespace

TEST(StorageEngineSettings, RecommendedEntriesWrittenIntoTheirSections)
{
    QTemporaryDir dir;
    const QString file = TDnCFGBDE::SettingsFile(dir.path());
    // The file begins with a foreign section, a foreign key (OTHER) and two known keys with values
    // that differ from the recommended ones: 100 must become 8192 and ON must become FALSE.
    WriteFile(file, "[SETUP]\r\nUserName=Buhgalter\r\n[DBENGINE\\SYSTEM\\INIT]\r\nMAXBUFSIZE=100\r\nLOCAL SHARE=ON\r\nOTHER=x\r\n");
    {
        TDnCFGBDE defaults(dir.path());
        // The component holds the values it wrote.
        EXPECT_FALSE(defaults.ctBDEConfig()->LocalShare());
        EXPECT_EQ(defaults.ctBDEConfig()->MaxBufSize(), 8192);
        EXPECT_EQ(defaults.ctBDEConfig()->TableLevel(), QStringLiteral("7"));
    }
    QStringList expected = RecommendedLines();
    // The two foreign lines must survive beside the recommended ones. Comparing the whole list
    // also shows that no known key was left twice or under its old value.
    expected << QStringLiteral("DBENGINE\\SYSTEM\\INIT|OTHER=x") << QStringLiteral("SETUP|UserName=Buhgalter");
    expected.sort();
    EXPECT_EQ(ConfigParserLines(file).join(QLatin1Char('\n')).toStdString(), expected.join(QLatin1Char('\n')).toStdString());
    // The Paradox level is the text "7", the Booleans "FALSE".
    EXPECT_TRUE(ConfigParserLines(file).contains(QStringLiteral("DBENGINE\\DRIVERS\\PARADOX\\TABLE CREATE|LEVEL=7")));
    EXPECT_TRUE(ConfigParserLines(file).contains(QStringLiteral("DBENGINE\\SYSTEM\\INIT|AUTO ODBC=FALSE")));
}

TEST(StorageEngineSettings, ReadingBooleansAndIntegers)
{
    // Case and surrounding blanks do not matter: "on" and " ON " are both true. A text outside the
    // accepted words is false and raises no error, even "1" or an empty string.
    const struct
    {
        const char* Text;
        bool Value;
    } booleans[] = {{"TRUE", true}, {"on", true}, {"Yes", true}, {".t.", true}, {" ON ", true},
                    {"1", false},   {"FALSE", false}, {"", false}, {"да", false}};
    for (const auto& c : booleans)
        EXPECT_EQ(TBDEConfig::ReadBoolean(QString::fromUtf8(c.Text)), c.Value) << c.Text;
    EXPECT_EQ(TBDEConfig::ReadInteger(QStringLiteral("4096"), QStringLiteral("BLOCK SIZE")), 4096);
    // The whole text must be a number: "4k" raises EDnError and is not read as 4.
    EXPECT_THROW(TBDEConfig::ReadInteger(QStringLiteral("4k"), QStringLiteral("BLOCK SIZE")), EDnError);

    QTemporaryDir dir;
    const QString file = TDnCFGBDE::SettingsFile(dir.path());
    // The file spells its keys with spaces (LOCAL SHARE), while Value takes the names without them
    // (LocalShare). AUTO ODBC=1 comes out false by the same rule as the table above.
    WriteFile(file, "[DBENGINE\\SYSTEM\\INIT]\r\nLOCAL SHARE=.T.\r\nAUTO ODBC=1\r\nMEMSIZE=32\r\n");
    TBDEConfig config(file);
    EXPECT_TRUE(config.Value(QStringLiteral("LocalShare")).toBool());
    EXPECT_FALSE(config.Value(QStringLiteral("AutoODBC")).toBool());
    EXPECT_EQ(config.Value(QStringLiteral("MemSize")).toInt(), 32);
    // A non-numeric integer entry stops the reading.
    WriteFile(file, "[DBENGINE\\SYSTEM\\INIT]\r\nMEMSIZE=много\r\n");
    // The braces are needed: TBDEConfig(file) as a statement would declare a new variable called
    // file and read nothing. The exception comes from the constructor, so no half-read object
    // remains.
    EXPECT_THROW(TBDEConfig{file}, EDnError);
}

TEST(StorageEngineSettings, SetterChangesOnlyExistingEntries)
{
    QTemporaryDir dir;
    const QString file = TDnCFGBDE::SettingsFile(dir.path());
    WriteFile(file, "[DBENGINE\\SYSTEM\\INIT]\r\nMEMSIZE=32\r\n");
    TBDEConfig config(file);
    config.SetValue(QStringLiteral("MemSize"), 48);
    config.SetValue(QStringLiteral("MaxFileHandles"), 200);   // not in the file: kept, not written
    EXPECT_EQ(config.Value(QStringLiteral("MaxFileHandles")).toInt(), 200);
    // The exact comparison proves both halves: 32 became 48 in the file, and no line for
    // MaxFileHandles was added.
    EXPECT_EQ(ConfigParserLines(file), QStringList{QStringLiteral("DBENGINE\\SYSTEM\\INIT|MEMSIZE=48")});
}

class StorageEngineButton : public tDocumentFixture::TDocumentsSuite<true>
{
};

TEST_F(StorageEngineButton, OptionsWindowWritesTheConfigurationsSettings)
{
    auto& host = Host();
    // Rights hooks set elsewhere must not decide whether the window may write.
    host.ReadRightHook = nullptr;
    host.WriteRightHook = nullptr;
    const QString file = TDnCFGBDE::SettingsFile(host.ProgramFolder());
    auto* form = new TCommonOptionsForm(nullptr, QStringLiteral("Пользовательские настройки"), -1, QStringLiteral("LocalOptions"), QString());
    auto* button = form->findChild<QPushButton*>(QStringLiteral("ctSpeedButtonBDECFG"));
    ASSERT_NE(button, nullptr);
    button->click();
    form->close();
    // No event loop runs in the test, so the deletion that close() leaves pending is carried out
    // here. The form pointer must not be used after this.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    const QStringList lines = ConfigParserLines(file);
    for (const QString& line : RecommendedLines())
        EXPECT_TRUE(lines.contains(line)) << line.toStdString();
    // A settings file that cannot be written is reported, not passed over.
    QFile saved(file);
    // The settings file lies in the host's program folder, not in a temporary one, so its bytes
    // are kept to be put back at the end.
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    const QByteArray settings = saved.readAll();
    saved.close();
    QFile::remove(file);
    // A directory under the file's name makes opening it for writing fail whatever rights the user
    // running the test has.
    ASSERT_TRUE(QDir().mkpath(file));
    TScriptedMessageBoxes boxes{IDOK};
    form = new TCommonOptionsForm(nullptr, QStringLiteral("Пользовательские настройки"), -1, QStringLiteral("LocalOptions"), QString());
    form->findChild<QPushButton*>(QStringLiteral("ctSpeedButtonBDECFG"))->click();
    form->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // The directory goes and the file comes back before the ASSERT below, which could end the test
    // early and leave the folder changed.
    QDir(file).removeRecursively();
    WriteFile(file, settings);
    ASSERT_EQ(boxes.Asked().size(), 1u);
    EXPECT_EQ(boxes.Asked()[0].Caption, QStringLiteral("Ошибка"));
}
