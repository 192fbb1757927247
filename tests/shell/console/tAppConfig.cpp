// config.ini: reading, writing and opening configurations.
#include "shell/console/uAppConfig.h"

#include "core/util/uExceptions.h"
#include "core/util/uMessageBox.h"
#include "shell/console/uIniFile.h"
#include "fuzz/hostile/HostileText.h"
#include "platform/limits/uWorkCount.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace tAppConfig {

// Checks TAppConfig and TIniFile against a real config.ini in a temporary folder. A test puts raw
// bytes there, lets the class under test read or change the file, and compares the bytes left on
// disk, so line ends, code page and untouched lines count as much as the values read. A TAppConfig
// made on a folder without config.ini writes the setup defaults at once, so a file with other
// contents has to be in place before the object is built. Answers to messages are queued in
// TScriptedMessageBoxes before the call that shows them. Loops that use one folder for several
// cases have to remove or rewrite the file between passes, or count on what the last pass left.
QByteArray FileBytes(const QString& name)
{
    // A file that cannot be opened gives an empty array, the same as an empty file, so a test that
    // needs the difference has to check for the file itself.
    QFile f(name);
    f.open(QIODevice::ReadOnly);
    return f.readAll();
}

// Opening with WriteOnly cuts the old contents off, and without the Text flag no line end is
// converted, so the file holds exactly these bytes. The QFile is closed when the function ends, so
// the next reader finds everything on disk.
void WriteBytes(const QString& name, const QByteArray& bytes)
{
    QFile f(name);
    f.open(QIODevice::WriteOnly);
    f.write(bytes);
}

// googletest builds a new object for every test, so each test starts with an empty folder of its
// own, which QTemporaryDir removes at the end.
class AppConfigTest : public ::testing::Test
{
protected:
    QTemporaryDir dir;
    QString Ini() const { return dir.filePath(QStringLiteral("config.ini")); }
    // mkpath succeeds for a folder that is already there, so this may be called again for the same
    // name. The path comes back without a closing separator.
    QString Folder(const QString& name) const
    {
        QDir(dir.path()).mkpath(name);
        return dir.filePath(name);
    }
    // The text goes out in windows-1251, the code page the program writes itself. A test that
    // needs UTF-8, a byte order mark or bytes that are no text calls WriteBytes instead.
    void WriteIni(const QString& text) { WriteBytes(Ini(), QStringEncoder("windows-1251")(text)); }
};

TEST_F(AppConfigTest, MissingFileGetsTheSetupDefaultsInOrder)
{
    // Both parameters are given in lower or mixed case and must be held in upper case. Index 2 is
    // read below although only two were passed: an absent parameter is an empty text, not an
    // error.
    TAppConfig cfg(dir.path(), {QStringLiteral("runcurrent"), QStringLiteral("Excl")});
    // Compared as bytes, which fixes the order of the keys and the CRLF line ends. IsNetMode and
    // Color are not among the lines written, so the values checked below come from the defaults
    // used when a key is missing.
    EXPECT_EQ(FileBytes(Ini()), QByteArray("[SETUP]\r\nSectionName=\r\nExclusiveMode=0\r\nResolution800x600=0\r\nUser0000=0\r\n"));
    EXPECT_EQ(cfg.ProgramDir, dir.path() + QLatin1Char('/'));
    EXPECT_EQ(cfg.ParamText[0], QStringLiteral("RUNCURRENT"));
    EXPECT_EQ(cfg.ParamText[1], QStringLiteral("EXCL"));
    EXPECT_TRUE(cfg.ParamText[2].isEmpty());
    EXPECT_TRUE(cfg.IsNetMode);   // missing key: default true
    EXPECT_FALSE(cfg.IsLocalUpdate);
    EXPECT_EQ(cfg.Color, 0);
    EXPECT_TRUE(cfg.ConfigurationList().isEmpty());
}

TEST_F(AppConfigTest, SetupValuesBooleansAndTheCodePage)
{
    // The header is spelled [Setup] and the key UserName, while the reads below ask for SETUP and
    // username: names are matched without regard to case.
    WriteIni(QStringLiteral("[Setup]\r\nExclusiveMode=2\r\nUser0000=да\r\nIsNetMode=0\r\nColor=16711680\r\n"
                            "LocalUpdatePath=\\\\srv\\Обновления\r\nUserName=Иванов\r\n\r\n"
                            "[Бухгалтерия]\r\nCFGName=Главная\r\nCFGDBcType=INTERBASE\r\nOther=1\r\nCFGForms=/f\r\n"
                            "[Вторая]\r\nCFGName=2\r\n"));
    TAppConfig cfg(dir.path(), {});
    EXPECT_TRUE(cfg.ExclusiveMode);     // any non-zero whole number
    EXPECT_FALSE(cfg.User0000);         // not a whole number: the default
    EXPECT_FALSE(cfg.IsNetMode);
    EXPECT_EQ(cfg.Color, 16711680);
    EXPECT_EQ(cfg.LocalUpdatePath, QStringLiteral("\\\\srv\\Обновления"));
    EXPECT_EQ(cfg.ReadString(QStringLiteral("SETUP"), QStringLiteral("username"), QString()), QStringLiteral("Иванов"));
    // Each section except SETUP is a configuration, listed in file order.
    EXPECT_EQ(cfg.ConfigurationList(), (QStringList{QStringLiteral("Бухгалтерия"), QStringLiteral("Вторая")}));
    // Only the six configuration keys, in file order.
    EXPECT_EQ(cfg.ReadConfiguration(QStringLiteral("Бухгалтерия")),
              (QStringList{QStringLiteral("CFGName=Главная"), QStringLiteral("CFGDBcType=INTERBASE"), QStringLiteral("CFGForms=/f")}));
    // Writes keep the rest of the file and its windows-1251 bytes.
    cfg.WriteConfiguration(QStringLiteral("Бухгалтерия"), {QStringLiteral("CFGName=Новая"), QStringLiteral("CFGIniCommon=/s")});
    cfg.WriteColor(255);
    const QString text = QStringDecoder("windows-1251")(FileBytes(Ini()));
    // CFGName changes on its own line, CFGIniCommon is new and goes after CFGForms, the last key
    // of the section. CFGDBcType and CFGForms are absent from the list passed and still stay:
    // WriteConfiguration sets the keys it is given and removes none.
    EXPECT_TRUE(text.contains(QStringLiteral("[Бухгалтерия]\r\nCFGName=Новая\r\nCFGDBcType=INTERBASE\r\nOther=1\r\nCFGForms=/f\r\nCFGIniCommon=/s\r\n[Вторая]")))
        << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Color=255\r\n")));
    EXPECT_TRUE(FileBytes(Ini()).contains(QByteArray("CFGName=\xcd\xee\xe2\xe0\xff\r\n")));   // "Новая" in windows-1251
    // The section goes with its keys up to the next header. The read of CFGName from the section
    // that followed it shows that the neighbour is unharmed.
    cfg.DeleteConfiguration(QStringLiteral("Бухгалтерия"));
    EXPECT_EQ(cfg.ConfigurationList(), QStringList{QStringLiteral("Вторая")});
    EXPECT_EQ(cfg.ReadString(QStringLiteral("Вторая"), QStringLiteral("CFGName"), QString()), QStringLiteral("2"));
}

// One configuration to open and the state it must leave in TAppConfig. The mark $ is needed
// because the path of the temporary folder is known only when the test runs; expand replaces it in
// the location and in both expected paths.
struct TOpenCase
{
    const char* Name;
    const char* DbType;
    const char* DbCommon;    // "$" stands for the temporary folder
    bool DbFolderExists;
    bool IsInterBase;
    // Empty in the rows where the kind is not INTERBASE, as only that kind has a database file to
    // name.
    const char* DBName;
    const char* DBPath;
    bool Result;
    const char* Message;     // the start of the message shown, "" for none
};

// The kind decides how CFGDBCommon is read. With INTERBASE a folder gets the file name added, so
// $/db gives $/db/CDebeton.gdb, while a name that already ends in .gdb, in either case, is kept.
// For the other kinds DBName stays empty and DBPath is the folder with a closing separator.
TEST_F(AppConfigTest, OpenConfigurationDerivesTheDatabaseLocation)
{
    // The Windows server row turns srv:C:\\Data into two forms: DBName keeps server and drive for
    // the connection, DBPath drops the drive and becomes the network folder. The Linux server row
    // has no such form, so both are the same text. The two nodb rows differ in the result: a
    // missing folder stops DBF, while the lower-case interbase passes.
    const TOpenCase cases[] = {
        {"local folder", "INTERBASE", "$/db", true, true, "$/db/CDebeton.gdb", "$/db/CDebeton.gdb", true, ""},
        {"local .GDB file used as it is", "INTERBASE", "$/db/BASE.GDB", true, true, "$/db/BASE.GDB", "$/db/BASE.GDB", true, ""},
        {"windows server", "INTERBASE", "srv:C:\\Data", true, true, "srv:C:\\Data\\CDebeton.gdb", "\\\\srv\\Data\\", true, ""},
        {"linux server", "INTERBASE", "srv/3051:/var/db/x.gdb", true, true, "srv/3051:/var/db/x.gdb", "srv/3051:/var/db/x.gdb", true, ""},
        {"lower-case kind is not InterBase", "interbase", "$/nodb", false, false, "", "$/nodb/", true, ""},
        {"dbase folder", "DBF", "$/db", true, false, "", "$/db/", true, ""},
        {"dbase folder missing", "DBF", "$/nodb", false, false, "", "$/nodb/", false,
         "Каталог баз данных не существует или нет доступа ("},
    };
    const QString root = dir.path();
    auto expand = [&](const char* s) { return QString::fromUtf8(s).replace(QLatin1Char('$'), root); };
    // The folder checks need forms, out and set in every row, so they are made once before the
    // loop. The folder nodb is not made, which is what the two rows naming it rely on.
    Folder(QStringLiteral("db"));
    Folder(QStringLiteral("forms"));
    Folder(QStringLiteral("out"));
    Folder(QStringLiteral("set"));
    for (const TOpenCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TAppConfig cfg(root, {});
        // CFGForms is written without a closing separator and CFGFormsOut with one. Both must come
        // out with exactly one.
        cfg.WriteConfiguration(QStringLiteral("C1"), {QStringLiteral("CFGName=Первая"), QStringLiteral("CFGDBcType=") + QString::fromUtf8(c.DbType),
                                                      QStringLiteral("CFGDBCommon=") + expand(c.DbCommon),
                                                      QStringLiteral("CFGForms=") + root + QStringLiteral("/forms"),
                                                      QStringLiteral("CFGFormsOut=") + root + QStringLiteral("/out/"),
                                                      QStringLiteral("CFGIniCommon=") + root + QStringLiteral("/set/")});
        // Set before opening, since the ReadBool check below expects a true ExclusiveMode in
        // [SETUP], where a newly made file holds 0.
        cfg.ExclusiveMode = true;
        TScriptedMessageBoxes boxes;
        // An empty Message means that nothing may be shown, so an answer is queued only for the
        // rows with a text.
        if (*c.Message)
            boxes.Queue(IDOK);
        EXPECT_EQ(cfg.OpenConfiguration(QStringLiteral("C1")), c.Result);
        EXPECT_EQ(cfg.IsInterBase, c.IsInterBase);
        EXPECT_EQ(cfg.DBName, expand(c.DBName));
        EXPECT_EQ(cfg.DBPath, expand(c.DBPath));
        EXPECT_EQ(cfg.FormsDir, root + QStringLiteral("/forms/"));
        EXPECT_EQ(cfg.FormsOutDir, root + QStringLiteral("/out/"));
        EXPECT_EQ(cfg.SettingsDir, root + QStringLiteral("/set/"));   // as written
        EXPECT_EQ(cfg.UserDir, cfg.SettingsDir);
        EXPECT_EQ(cfg.ConfigName, QStringLiteral("Первая"));
        EXPECT_EQ(cfg.CurrentSectionName(), QStringLiteral("C1"));
        EXPECT_TRUE(cfg.ReadBool(QStringLiteral("SETUP"), QStringLiteral("ExclusiveMode"), false));
        if (*c.Message) {
            ASSERT_EQ(boxes.Asked().size(), 1u);
            EXPECT_TRUE(boxes.Asked()[0].Text.startsWith(QString::fromUtf8(c.Message)));
            EXPECT_EQ(boxes.Asked()[0].Caption, QStringLiteral("Ошибка"));
            EXPECT_EQ(boxes.Asked()[0].Flags, int(MB_ICONERROR));
        }
        // The next pass builds a TAppConfig on the same folder. With the file gone it begins from
        // the defaults again, not from the C1 section and the true ExclusiveMode of this row.
        QFile::remove(Ini());
    }
}

// The order is forms, settings, output forms, and the first fault ends the check. In the second
// row both nos and noo are missing, yet the one message names nos. The database folder /nowhere
// brings no message, as the kind is INTERBASE.
TEST_F(AppConfigTest, FolderChecksStopAtTheFirstMissingFolder)
{
    struct TCase { const char* Forms; const char* Settings; const char* Out; const char* Message; };
    const TCase cases[] = {
        {"nof", "set", "out", "Каталог форм отчетности не существует или нет доступа (%1/nof/)"},
        {"forms", "nos", "noo", "Каталог настроек не существует или нет доступа (%1/nos)"},
        {"forms", "set", "noo", "Каталог выходных форм не существует или нет доступа (%1/noo/)"},
    };
    Folder(QStringLiteral("forms"));
    Folder(QStringLiteral("out"));
    Folder(QStringLiteral("set"));
    for (const TCase& c : cases) {
        TAppConfig cfg(dir.path(), {});
        // The passes share one file: WriteConfiguration overwrites the same keys of section X, so
        // nothing of the previous row is left to influence this one.
        cfg.WriteConfiguration(QStringLiteral("X"), {QStringLiteral("CFGDBcType=INTERBASE"), QStringLiteral("CFGDBCommon=/nowhere"),
                                                     QStringLiteral("CFGForms=%1/%2").arg(dir.path(), QString::fromUtf8(c.Forms)),
                                                     QStringLiteral("CFGIniCommon=%1/%2").arg(dir.path(), QString::fromUtf8(c.Settings)),
                                                     QStringLiteral("CFGFormsOut=%1/%2").arg(dir.path(), QString::fromUtf8(c.Out))});
        TScriptedMessageBoxes boxes({IDOK});
        EXPECT_FALSE(cfg.OpenConfiguration(QStringLiteral("X")));
        ASSERT_EQ(boxes.Asked().size(), 1u);
        // The paths in the expected texts show the form that is checked: the forms and output
        // folders have their closing separator by then, the settings folder is still as written.
        EXPECT_EQ(boxes.Asked()[0].Text, QString::fromUtf8(c.Message).arg(dir.path()) + TAppConfig::MissingFolderAdvice());
        EXPECT_TRUE(boxes.Asked()[0].Text.contains(QStringLiteral("\r\nСоздайте этот каталог или укажите существующий")));
    }
}

// DBUser and DBPassword answer for the configuration opened last, so the same object gives other
// values after B is opened.
TEST_F(AppConfigTest, DatabaseAccountComesFromSettingsNeverFromCode)
{
    TAppConfig cfg(dir.path(), {});
    cfg.WriteConfiguration(QStringLiteral("A"), {QStringLiteral("CFGDBcType=INTERBASE")});
    cfg.WriteConfiguration(QStringLiteral("B"), {QStringLiteral("CFGDBcType=INTERBASE"), QStringLiteral("CFGDBUser=OTHER"),
                                                 QStringLiteral("CFGDBPassword=secret")});
    TScriptedMessageBoxes boxes;
    // Neither configuration names its folders, so an answer is queued for the message of each
    // opening. The result of OpenConfiguration is left unchecked, because the account must be
    // known even when the opening fails.
    boxes.Queue(IDOK);
    cfg.OpenConfiguration(QStringLiteral("A"));
    EXPECT_EQ(cfg.DBUser(), QStringLiteral("DNUSER01"));
    EXPECT_EQ(cfg.DBPassword(), QStringLiteral("h58vt2ry"));
    boxes.Queue(IDOK);
    cfg.OpenConfiguration(QStringLiteral("B"));
    EXPECT_EQ(cfg.DBUser(), QStringLiteral("OTHER"));
    EXPECT_EQ(cfg.DBPassword(), QStringLiteral("secret"));
    // The dialog never sees the account keys.
    EXPECT_EQ(cfg.ReadConfiguration(QStringLiteral("B")), QStringList{QStringLiteral("CFGDBcType=INTERBASE")});
    // DN_DB_PASSWORD takes precedence over CFGDBPassword of B. It is looked up at the call, as the
    // object opened earlier gives the new value without being opened again.
    qputenv("DN_DB_PASSWORD", "fromenv");
    EXPECT_EQ(cfg.DBPassword(), QStringLiteral("fromenv"));
    // The variable belongs to the whole process. Left set, it would replace the password in the
    // tests that run after this one.
    qunsetenv("DN_DB_PASSWORD");
}

TEST_F(AppConfigTest, IniFileValues)
{
    // The keys cover the forms a number may take, one value in quotes and one that is no number.
    // The section is written [A] and asked for as a.
    WriteIni(QStringLiteral("; comment\r\n[A]\r\nhex=$1F\r\nhex2=0x10\r\nspaced =  12 \r\nbad=12a\r\nquoted=\"x y\"\r\nneg=-3\r\n"
                            "[b]\r\nK=1\r\n\r\n"));
    TIniFile ini(Ini());
    struct TCase { const char* Key; int Value; };
    // $1F and 0x10 are both hexadecimal: 1 * 16 + 15 = 31, and 16. Spaces around the key and the
    // value are ignored. One wrong character spoils the whole value, so 12a gives the default -1
    // and not 12, just as a missing key does.
    const TCase cases[] = {{"hex", 31}, {"HEX2", 16}, {"spaced", 12}, {"bad", -1}, {"neg", -3}, {"missing", -1}};
    for (const TCase& c : cases)
        EXPECT_EQ(ini.ReadInteger(QStringLiteral("a"), QString::fromLatin1(c.Key), -1), c.Value) << c.Key;
    EXPECT_EQ(ini.ReadString(QStringLiteral("A"), QStringLiteral("quoted"), QString()), QStringLiteral("x y"));
    EXPECT_TRUE(ini.ReadBool(QStringLiteral("B"), QStringLiteral("k"), false));
    // A new key goes to the end of its section, before the blank line that closes it.
    ini.WriteString(QStringLiteral("B"), QStringLiteral("New"), QStringLiteral("Значение"));
    ini.DeleteKey(QStringLiteral("A"), QStringLiteral("bad"));
    // Comparing the whole file shows that the lines not written stay letter for letter: the
    // comment, the quotes that ReadString takes off, and the odd spaces of the line spaced.
    EXPECT_EQ(QString(QStringDecoder("windows-1251")(FileBytes(Ini()))),
              QStringLiteral("; comment\r\n[A]\r\nhex=$1F\r\nhex2=0x10\r\nspaced =  12 \r\nquoted=\"x y\"\r\nneg=-3\r\n"
                             "[b]\r\nK=1\r\nNew=Значение\r\n\r\n"));
    // Names come back as spelled in the file, b staying in lower case although it was written to
    // as B.
    EXPECT_EQ(ini.ReadSections(), (QStringList{QStringLiteral("A"), QStringLiteral("b")}));
}

// A file of many keys read key by key is read from disk once while it stays as it is (it was
// read and split again for every key), and read again as soon as another program changes it.
TEST_F(AppConfigTest, IniFileIsReadOnceWhileItStaysTheSame)
{
    constexpr int n = 2000;
    // The loop below relies on the section S holding the keys K0 to K1999, each with its own index
    // as the value.
    WriteBytes(Ini(), hostile::IniOfKeys(n));
    TIniFile ini(Ini());
    // WorkDone is a running count, so the test works with differences. The count is taken after
    // ini is built, which means that the one read expected below happens at the first lookup.
    const quint64 before = limits::WorkDone(limits::TWork::SettingsFileReads);
    for (int i = 0; i < n; ++i)
        ASSERT_EQ(ini.ReadInteger(QStringLiteral("s"), QStringLiteral("k%1").arg(i), -1), i);
    // The last key that exists and the first one past the end, so a limit wrong by one shows up
    // here.
    EXPECT_TRUE(ini.ValueExists(QStringLiteral("S"), QStringLiteral("K1999")));
    EXPECT_FALSE(ini.ValueExists(QStringLiteral("S"), QStringLiteral("K2000")));
    EXPECT_EQ(ini.ReadSectionValues(QStringLiteral("S")).size(), n);
    // The 2000 integers, both lookups and the whole section together cost a single read of the
    // file.
    EXPECT_EQ(limits::WorkDone(limits::TWork::SettingsFileReads) - before, 1u);
    // Another program rewrites the file in place, keeping its size.
    QByteArray changed = hostile::IniOfKeys(n);
    // The line break in the pattern ties the match to the full line of K7. With one digit
    // exchanged for another, the length of the file cannot give the change away, so it has to be
    // noticed by something else.
    changed.replace("K7=7\r\n", "K7=8\r\n");
    WriteBytes(Ini(), changed);
    EXPECT_EQ(ini.ReadInteger(QStringLiteral("S"), QStringLiteral("K7"), -1), 8);
    EXPECT_EQ(limits::WorkDone(limits::TWork::SettingsFileReads) - before, 2u);
    // And our own write is seen at once.
    ASSERT_TRUE(ini.WriteString(QStringLiteral("S"), QStringLiteral("K8"), QStringLiteral("девять")));
    EXPECT_EQ(ini.ReadString(QStringLiteral("S"), QStringLiteral("K8"), QString()), QStringLiteral("девять"));
}

// A value, key or section name with a line break never reaches the file: it could add sections
// and keys of its own.
TEST_F(AppConfigTest, IniFileRefusesLineBreaksAndLeavesTheFileAsItWas)
{
    WriteIni(QStringLiteral("[A]\r\nK=1\r\n"));
    const QByteArray before = FileBytes(Ini());
    TIniFile ini(Ini());
    struct TCase { const char* Section; const char* Key; const char* Value; };
    // A line break is refused as CRLF, LF alone or CR alone, and in each of the three texts. The
    // last three rows have none but would not read back as written: a bracket ends the header
    // early, K=V with the value 1 would be read as K with the value V=1, and an empty key has no
    // name to be found by. They raise the same error.
    const TCase cases[] = {
        {"A", "K", "2\r\n[SETUP]\r\nServicePassword=x"},
        {"A", "K", "2\nCFGDBPassword=x"},
        {"A", "K", "2\r"},
        {"A", "New\r\nEvil", "1"},
        {"A\r\n[B", "K", "1"},
        {"A]x", "K", "1"},
        {"A", "K=V", "1"},
        {"A", "", "1"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Value);
        try {
            ini.WriteString(QString::fromUtf8(c.Section), QString::fromUtf8(c.Key), QString::fromUtf8(c.Value));
            // Reached only when WriteString did not throw. ADD_FAILURE lets the loop go on, so the
            // remaining rows are still tried.
            ADD_FAILURE() << "written";
        } catch (const EDnError& e) {
            EXPECT_TRUE(e.Message().contains(QStringLiteral("перевод строки"))) << e.what();
        }
        // The refusal has to come before the file is touched, as a partly written file would
        // differ here.
        EXPECT_EQ(FileBytes(Ini()), before);
    }
    // An equals sign is allowed in a value: the line is split at its first one, so the rest reads
    // back whole.
    ini.WriteString(QStringLiteral("A"), QStringLiteral("K"), QStringLiteral("2 = два"));
    EXPECT_EQ(ini.ReadString(QStringLiteral("A"), QStringLiteral("K"), QString()), QStringLiteral("2 = два"));
}

// A value written again as it stands leaves the file as it is (not replaced, not re-encoded);
// any change, however small, is written.
TEST_F(AppConfigTest, IniFileValueWrittenAsItStandsLeavesTheFileAlone)
{
    WriteBytes(Ini(), QByteArrayLiteral("[A]\nK=1\nSpaced = 2\n"));  // line feeds only, as an editor may leave them
    const QByteArray before = FileBytes(Ini());
    TIniFile ini(Ini());
    // True means that the value stands in the file, not that something was written. The names
    // differ from the file in case and still find the line.
    EXPECT_TRUE(ini.WriteString(QStringLiteral("a"), QStringLiteral("k"), QStringLiteral("1")));
    EXPECT_TRUE(ini.WriteInteger(QStringLiteral("A"), QStringLiteral("K"), 1));
    // The bare line feeds are the proof. A rewrite would turn them into CRLF, as the rows below
    // show.
    EXPECT_EQ(FileBytes(Ini()), before);
    struct TCase { const char* Key; const char* Value; const char* File; };
    // Each row starts from the file the one before it left. The first changes only the spaces
    // around the sign, and with that all lines get CRLF. The second adds a space at the end of the
    // value, which counts as a change: "1 " is not "1". The third replaces that by 2.
    const TCase cases[] = {
        {"Spaced", "2", "[A]\r\nK=1\r\nSpaced=2\r\n"},   // the same value, written as the file's own line was not
        {"K", "1 ", "[A]\r\nK=1 \r\nSpaced=2\r\n"},
        {"K", "2", "[A]\r\nK=2\r\nSpaced=2\r\n"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Key);
        EXPECT_TRUE(ini.WriteString(QStringLiteral("A"), QString::fromLatin1(c.Key), QString::fromLatin1(c.Value)));
        EXPECT_EQ(FileBytes(Ini()), QByteArray(c.File));
    }
}

// config.ini with a database password in it is readable by its owner only.
TEST_F(AppConfigTest, IniFileWithTheDatabasePasswordIsPrivate)
{
    WriteIni(QStringLiteral("[A]\r\nK=1\r\n"));
    // The file starts readable by everyone, so that the loss of the right can be seen later
    // whatever the umask of the process is.
    QFile::setPermissions(Ini(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther);
    TIniFile ini(Ini());
    // An ordinary key leaves the permissions alone as long as no password is in the file.
    ini.WriteString(QStringLiteral("A"), QStringLiteral("Other"), QStringLiteral("x"));
    EXPECT_TRUE(QFile::permissions(Ini()) & QFileDevice::ReadOther);
    // Writing the password takes all rights from the group and from others.
    ini.WriteString(QStringLiteral("A"), QStringLiteral("CFGDBPassword"), QStringLiteral("тайна"));
    EXPECT_EQ(QFile::permissions(Ini()) & (QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ReadOther | QFileDevice::WriteOther),
              QFileDevice::Permissions());
    // The key written here is harmless, but the password is already in the file. What counts is
    // the content of the file, not the key of the current write, so the file may not fall back to
    // being readable.
    ini.WriteString(QStringLiteral("A"), QStringLiteral("Other"), QStringLiteral("y"));
    EXPECT_FALSE(QFile::permissions(Ini()) & QFileDevice::ReadOther);
    // made readable by others again by hand: a write of a value as it stands makes it private again
    QFile::setPermissions(Ini(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadOther);
    EXPECT_TRUE(ini.WriteString(QStringLiteral("A"), QStringLiteral("Other"), QStringLiteral("y")));
    EXPECT_FALSE(QFile::permissions(Ini()) & QFileDevice::ReadOther);
    EXPECT_EQ(ini.ReadString(QStringLiteral("A"), QStringLiteral("CFGDBPassword"), QString()), QStringLiteral("тайна"));
}

// A named socket: it exists and is no folder, but opening it for reading fails, for every user.
void MakeSocket(const QString& name)
{
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(fd, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray path = QFile::encodeName(name);
    // Strictly less, so that a zero byte is left after the path in the cleared structure. A very
    // long temporary folder fails here instead of being cut. ASSERT_LT leaves only MakeSocket, and
    // the calling test goes on.
    ASSERT_LT(size_t(path.size()), sizeof(address.sun_path));
    std::memcpy(address.sun_path, path.constData(), size_t(path.size()));
    // bind is what creates the name in the folder. Closing the descriptor afterwards does not
    // remove it, so the test finds a socket that nobody serves.
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
    ::close(fd);
}

// All three things occupy the name config.ini without being a settings file. TAppConfig must still
// be constructed, keep the fault in FileProblem with the full path, show no configurations, and
// refuse to write instead of putting the defaults in their place.
TEST_F(AppConfigTest, UnusableFileIsNamedWithItsFaultAndNeverWritten)
{
    struct TCase { const char* Name; std::function<void(const QString&)> Make; const char* Fault; };
    // The random bytes are given with their length because the second one is zero, where a plain C
    // string would end.
    const TCase cases[] = {
        {"folder", [](const QString& f) { QDir().mkpath(f); }, "является каталогом"},
        {"socket", [](const QString& f) { MakeSocket(f); }, "не удается прочитать"},
        {"random bytes", [](const QString& f) { WriteBytes(f, QByteArray("\x8F\x00\x13\xFE\x7F\x1B[SETUP]\x02", 13)); },
         "двоичные данные"},
    };
    for (const TCase& c : cases) {
        // A folder per row, since the folder or socket of one pass would be in the way of the
        // next.
        QTemporaryDir folder;
        const QString ini = folder.filePath(QStringLiteral("config.ini"));
        c.Make(ini);
        // Only a regular file has contents to compare. For the folder and the socket, the check at
        // the end of the pass is that no regular file has replaced them.
        const QByteArray before = QFileInfo(ini).isFile() ? FileBytes(ini) : QByteArray();
        TAppConfig cfg(folder.path(), {});
        EXPECT_TRUE(cfg.FileProblem().contains(ini)) << c.Name << ": " << cfg.FileProblem().toStdString();
        EXPECT_TRUE(cfg.FileProblem().contains(QString::fromUtf8(c.Fault))) << c.Name << ": " << cfg.FileProblem().toStdString();
        EXPECT_TRUE(cfg.ConfigurationList().isEmpty()) << c.Name;
        // The refusal is a false result with the reason in LastError, not an exception.
        EXPECT_FALSE(cfg.WriteConfiguration(QStringLiteral("Новая"), {QStringLiteral("CFGName=Новая")})) << c.Name;
        EXPECT_FALSE(cfg.LastError().isEmpty()) << c.Name;
        if (QFileInfo(ini).isFile())
            EXPECT_EQ(FileBytes(ini), before) << c.Name;
        else
            EXPECT_FALSE(QFileInfo(ini).isFile()) << c.Name;
    }
    // A usable file has no fault.
    WriteIni(QStringLiteral("[SETUP]\r\nSectionName=\r\n"));
    EXPECT_TRUE(TAppConfig(dir.path(), {}).FileProblem().isEmpty());
}

TEST_F(AppConfigTest, FileSavedAsUtf8IsReadAndKeptInUtf8)
{
    // UTF-8 has to be recognised with the byte order mark and also from the bytes alone.
    for (const bool bom : {false, true}) {
        const QByteArray text = QStringLiteral("[SETUP]\r\nSectionName=Бухгалтерия\r\n\r\n[Бухгалтерия]\r\nCFGName=Главная книга\r\n"
                                               "CFGDBcType=DBF\r\n").toUtf8();
        WriteBytes(Ini(), (bom ? QByteArray("\xEF\xBB\xBF") : QByteArray()) + text);
        TAppConfig cfg(dir.path(), {});
        EXPECT_TRUE(cfg.FileProblem().isEmpty()) << cfg.FileProblem().toStdString();
        // The current section comes from SectionName in [SETUP] as soon as the object is built,
        // without opening the configuration.
        EXPECT_EQ(cfg.CurrentSectionName(), QStringLiteral("Бухгалтерия")) << bom;
        EXPECT_EQ(cfg.ConfigurationList(), QStringList{QStringLiteral("Бухгалтерия")}) << bom;
        // Asked for in lower case: matching without regard to case holds for Cyrillic letters as
        // well.
        EXPECT_EQ(cfg.ReadString(QStringLiteral("бухгалтерия"), QStringLiteral("CFGName"), QString()), QStringLiteral("Главная книга"));
        ASSERT_TRUE(cfg.WriteString(QStringLiteral("Бухгалтерия"), QStringLiteral("CFGForms"), QStringLiteral("/формы")));
        // The new key goes to the end of the last section, in UTF-8, and the mark is kept only
        // where there was one. Nothing else is added: a file that already has [SETUP] does not get
        // the default keys it lacks.
        EXPECT_EQ(FileBytes(Ini()), (bom ? QByteArray("\xEF\xBB\xBF") : QByteArray()) + text
                                        + QStringLiteral("CFGForms=/формы\r\n").toUtf8());
    }
    // The program's own code page stays what it was: windows-1251.
    WriteIni(QStringLiteral("[Бухгалтерия]\r\nCFGName=Главная\r\n"));
    TAppConfig cfg(dir.path(), {});
    EXPECT_EQ(cfg.ReadString(QStringLiteral("Бухгалтерия"), QStringLiteral("CFGName"), QString()), QStringLiteral("Главная"));
    // This file came without [SETUP], so the section is added to it. The conversion is spelled out
    // because the decoder returns an object that only becomes a QString when asked to.
    EXPECT_TRUE(QStringDecoder("windows-1251")(FileBytes(Ini())).operator QString().contains(QStringLiteral("[SETUP]")));
}

// For a name on a Windows server the file name and the drive are dropped:
// srv:D:\\Учет\\Base\\a.gdb becomes the folder Учет\\Base on srv. In C:\\Data\\a.gdb the part
// before the colon is a drive and not a server, so the name is returned unchanged, as are the
// names with forward slashes.
TEST(AppConfigPaths, ServerFolderRule)
{
    struct TCase { const char* Name; const char* Folder; };
    const TCase cases[] = {
        {"srv:C:\\Data\\CDebeton.gdb", "\\\\srv\\Data\\"},
        {"srv:D:\\Учет\\Base\\a.gdb", "\\\\srv\\Учет\\Base\\"},
        {"C:\\Data\\a.gdb", "C:\\Data\\a.gdb"},
        {"srv:/var/db/a.gdb", "srv:/var/db/a.gdb"},
        {"/var/db/a.gdb", "/var/db/a.gdb"},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(TAppConfig::DatabaseFolderOf(QString::fromUtf8(c.Name)), QString::fromUtf8(c.Folder)) << c.Name;
    // The separator follows the style of the path: a backslash for C:\\Forms, a slash for /forms.
    // One that is there is not doubled. An empty path stays empty, since a lone slash would name
    // the root folder.
    EXPECT_EQ(TAppConfig::WithTrailingSeparator(QStringLiteral("C:\\Forms")), QStringLiteral("C:\\Forms\\"));
    EXPECT_EQ(TAppConfig::WithTrailingSeparator(QStringLiteral("/forms")), QStringLiteral("/forms/"));
    EXPECT_EQ(TAppConfig::WithTrailingSeparator(QStringLiteral("/forms/")), QStringLiteral("/forms/"));
    EXPECT_EQ(TAppConfig::WithTrailingSeparator(QString()), QString());
}

}  // namespace tAppConfig
