// The user's settings files: "UserSet.ini" (font, colours, tool bars) and the window layouts
// "SetFrm.cds" with its backup, the shared user's file and the conversion of an older layout.
#include "platform/cds/uClientDataSet.h"
#include "shell/console/uIniFile.h"
#include "shell/startup/uUserSettings.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace tUserSettings {

// Gives each test its own settings folder, with the user's folder and, where needed, the shared
// User0000 side by side in it.
class UserSettingsFiles : public ::testing::Test
{
protected:
    QTemporaryDir Settings;
    // Only names the folder. A test that writes a file there itself must create it first;
    // OpenFormSettings manages without that.
    QString UserDir() const { return Settings.filePath(QStringLiteral("User0007")); }
    // A layout file with the given columns and one row.
    void WriteLayout(const QString& file, const QStringList& columns)
    {
        cds::ClientDataSet set;
        cds::FieldDefs defs;
        for (const QString& c : columns)
            defs.push_back(cds::FieldDef(c, cds::FieldType::String, 128));
        set.SetFieldDefs(defs);
        set.CreateDataSet();
        set.Append();
        // Each cell holds its column's name with a suffix, so a value read later tells which
        // column, and which file, it came from.
        for (int i = 0; i < columns.size(); ++i)
            set.Fields(i)->SetValue(cds::Value(columns[i] + QStringLiteral("-значение")));
        // Completes the appended row, so it has to precede the saving.
        set.Post();
        set.SaveToFile(file);
    }
};

TEST_F(UserSettingsFiles, FontStylesAreOnlyAddedAndColoursFallBackToTheSystem)
{
    const TUserSettings settings(UserDir());
    QFont font(QStringLiteral("Times New Roman"), 12);
    EXPECT_FALSE(settings.LoadFontSettings(font));   // no file: unchanged
    EXPECT_EQ(font.pointSize(), 12);
    QDir().mkpath(UserDir());
    TIniFile ini(settings.IniFileName());
    ini.WriteString(QStringLiteral("FONT"), QStringLiteral("Name"), QStringLiteral("DejaVu Sans"));
    ini.WriteInteger(QStringLiteral("FONT"), QStringLiteral("Size"), 9);
    ini.WriteBool(QStringLiteral("FONT"), QStringLiteral("fsBold"), true);
    ini.WriteBool(QStringLiteral("FONT"), QStringLiteral("fsItalic"), false);
    // The lowest byte is red: in 0x0080FF, FF is red 255, 80 is green 128 and 00 is blue 0. No
    // background is written, so it reads as 0 below.
    ini.WriteInteger(QStringLiteral("COLOR"), QStringLiteral("Color"), 0x0080FF);   // red 255, green 128
    ASSERT_TRUE(settings.LoadFontSettings(font));
    EXPECT_EQ(font.family(), QStringLiteral("DejaVu Sans"));
    EXPECT_EQ(font.pointSize(), 9);
    EXPECT_TRUE(font.bold());
    EXPECT_FALSE(font.italic());
    QColor color(Qt::black), back(Qt::black);
    ASSERT_TRUE(settings.LoadColorSettings(color, back));
    EXPECT_EQ(color, QColor(255, 128, 0));
    EXPECT_NE(back, QColor(Qt::black));   // 0: the system's colour
    settings.SaveColorSettings(QColor(1, 2, 3), QColor(4, 5, 6));
    // The same byte order on the way out: 1 + 512 + 196608 = 197121.
    EXPECT_EQ(ini.ReadInteger(QStringLiteral("COLOR"), QStringLiteral("Color"), 0), 1 + 2 * 256 + 3 * 65536);
}

// One file goes through the whole chain of fallbacks: its own content, then the backup, then the
// shared user's file. Each step builds on the state the one before it left on disk.
TEST_F(UserSettingsFiles, LayoutFileIsBackedUpAndADamagedOneReplacedInTurn)
{
    const TUserSettings settings(UserDir());
    cds::ClientDataSet set;
    ASSERT_TRUE(settings.OpenFormSettings(set, Settings.path()));   // none: an empty table, written
    EXPECT_EQ(set.FieldCount(), 6);
    set.Append();
    set.FieldByName(u"FormName_")->SetValue(cds::Value(QStringLiteral("ЖУРНАЛ_")));
    set.Post();
    // There is no explicit saving here, yet the next opening must find the row: closing the set
    // brings it to the file.
    set.Close();
    // The next opening keeps the layouts and refreshes the backup.
    ASSERT_TRUE(settings.OpenFormSettings(set, Settings.path()));
    EXPECT_EQ(set.RecordCount(), 1);
    set.Close();
    // This copy was made at the second opening, with the row already in the file. The recovery
    // below depends on that, as it expects one record.
    const QString backup = UserDir() + QStringLiteral("/SetFrm.bak");
    EXPECT_TRUE(QFile::exists(backup));
    // A damaged file: the backup takes its place.
    QFile damaged(settings.FormFileName());
    ASSERT_TRUE(damaged.open(QIODevice::WriteOnly));
    damaged.write("not a data packet");
    damaged.close();
    ASSERT_TRUE(settings.OpenFormSettings(set, Settings.path()));
    EXPECT_EQ(set.RecordCount(), 1);
    set.Close();
    // Damaged file and backup: the shared user's file.
    for (const QString& f : {settings.FormFileName(), backup}) {
        // Both files must be spoilt, because a readable backup would be taken first.
        QFile bad(f);
        ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
        bad.write("<broken");
    }
    // Made only now, so the earlier recovery cannot have come from it.
    QDir().mkpath(Settings.filePath(QStringLiteral("User0000")));
    WriteLayout(Settings.filePath(QStringLiteral("User0000/SetFrm.cds")),
                {QStringLiteral("FormName_"), QStringLiteral("FormPosition_"), QStringLiteral("FormColumns_"), QStringLiteral("FormColOther_"),
                 QStringLiteral("FormColOtherDop_"), QStringLiteral("FormColOtherDp_")});
    ASSERT_TRUE(settings.OpenFormSettings(set, Settings.path()));
    ASSERT_EQ(set.RecordCount(), 1);
    // The suffixed value exists only in the file WriteLayout made, which proves the source; the
    // backup's row was named differently.
    EXPECT_EQ(set.FieldByName(u"FormName_")->AsValue().toString(), QStringLiteral("FormName_-значение"));
}

TEST_F(UserSettingsFiles, OlderLayoutIsConvertedOnce)
{
    const TUserSettings settings(UserDir());
    QDir().mkpath(UserDir());
    // The older form has three columns; the present one has six.
    WriteLayout(settings.FormFileName(), {QStringLiteral("FormName_"), QStringLiteral("FormPosition_"), QStringLiteral("FormColumns_")});
    cds::ClientDataSet set;
    ASSERT_TRUE(settings.OpenFormSettings(set, Settings.path()));
    ASSERT_EQ(set.FieldCount(), 6);
    ASSERT_EQ(set.RecordCount(), 1);
    set.First();
    EXPECT_EQ(set.FieldByName(u"FormPosition_")->AsValue().toString(), QStringLiteral("FormPosition_-значение"));
    // A column the older file lacked comes out empty, while the values of the old columns are
    // kept.
    EXPECT_TRUE(set.FieldByName(u"FormColOther_")->AsValue().toString().isEmpty());
    set.Close();
    // Reads the file directly, past OpenFormSettings. Six columns here mean that the converted
    // layout was written back and the next opening has nothing to convert.
    cds::ClientDataSet reread;
    reread.LoadFromFile(settings.FormFileName());
    EXPECT_EQ(reread.FieldCount(), 6);
}

}  // namespace tUserSettings
