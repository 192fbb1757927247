/*
 * Turns a user's code into a settings folder and reads and writes the small files kept there. The
 * free functions work out the folder's path and fill a new folder from the one the earlier naming
 * rule gave; TUserSettings then holds a single path and derives its file names from it. Each font,
 * colour and tool-bar call opens the ini file afresh, so only the font colour is remembered
 * between calls. The window layouts go through a client data set instead, with fallbacks for a
 * file that cannot be loaded and a conversion for one with a different number of columns.
 */
#include "shell/startup/uUserSettings.h"

#include "platform/cds/uClientDataSet.h"
#include "shell/console/uAppConfig.h"
#include "shell/console/uIniFile.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPalette>

namespace uUserSettings {

QString UserFolderName(const QString& settingsDir, const QString& userCode, bool shared)
{
    const QString base = TAppConfig::WithTrailingSeparator(settingsDir);
    if (shared)
        return base + QStringLiteral("User0000");
    // The code as it is, so that "1" and "0001" (or "1234" and "12345") never share a folder;
    // a character that a folder name must not hold is written as "%" and its four hex digits.
    QString name;
    // A "%" in the code is itself written as "%0025", so an escaped name cannot be mistaken for a
    // code that spells the escape out. The code "a/7" gives "Usera%002F7".
    for (const QChar c : userCode.trimmed()) {
        if (c.isLetterOrNumber() || c == QLatin1Char('-') || c == QLatin1Char('_'))
            name += c;
        else
            name += QStringLiteral("%%1").arg(c.unicode(), 4, 16, QLatin1Char('0')).toUpper();
    }
    return base + QStringLiteral("User") + name;
}

// Must keep finding folders that are already on disk, so the order of the steps matters: cut to
// four, then trim, then pad. "7" gives "User0007", "12345" gives "User1234", and " 1234" is cut to
// " 123" first and ends as "User0123".
QString LegacyUserFolderName(const QString& settingsDir, const QString& userCode)
{
    return TAppConfig::WithTrailingSeparator(settingsDir) + QStringLiteral("User")
           + userCode.left(4).trimmed().rightJustified(4, QLatin1Char('0'));
}

bool AdoptLegacyUserFolder(const QString& settingsDir, const QString& userCode, const QString& userDir)
{
    const QString legacy = LegacyUserFolderName(settingsDir, userCode);
    // Both rules give the same name for a code such as "1234", and then there is nothing to copy.
    // An existing folder is left as it is, so this has to run before EnsureFolder creates the
    // user's folder; afterwards the earlier files would no longer be taken over.
    if (legacy == userDir || QFileInfo::exists(userDir) || !QFileInfo(legacy).isDir())
        return false;
    // Copied, not moved: another user whose code gives the same earlier name keeps it as well.
    if (!QDir().mkpath(userDir))
        return false;
    bool ok = true;
    // Only plain files are taken, not subfolders. The copy stands to the left of "&& ok" so that
    // it is tried for every file even after one has failed; a failure only turns the result to
    // false.
    for (const QFileInfo& f : QDir(legacy).entryInfoList(QDir::Files))
        ok = QFile::copy(f.filePath(), QDir(userDir).filePath(f.fileName())) && ok;
    return ok;
}

// Red sits in the lowest byte, the reverse of the usual RRGGBB notation: 16744448 is 0xFF8000 and
// gives red 0, green 128, blue 255.
QColor ColorFromInt(int value)
{
    return QColor(value & 0xFF, (value >> 8) & 0xFF, (value >> 16) & 0xFF);
}

QColor SystemColor(bool shadow);

QColor ChosenColor(int value, bool shadow)
{
    // Since 0 stands for "no choice", pure black, which ColorToInt also packs to 0, comes back as
    // the system colour.
    return value == 0 ? SystemColor(shadow) : ColorFromInt(value);
}

// The inverse of ColorFromInt for the three colour parts; the alpha part is not kept.
int ColorToInt(const QColor& color)
{
    return color.red() + 256 * color.green() + 65536 * color.blue();
}

const std::array<const char*, 6>& FormSettingsFields()
{
    static const std::array<const char*, 6> names = {"FormName_",    "FormPosition_",   "FormColumns_",
                                                     "FormColOther_", "FormColOtherDop_", "FormColOtherDp_"};
    return names;
}

// The sizes match the names by position, so both arrays must be changed together. The position is
// also the column index that OpenFormSettings uses when it writes converted rows.
cds::FieldDefs FormSettingsDefs()
{
    static const int sizes[6] = {128, 128, 1024, 512, 512, 512};
    cds::FieldDefs defs;
    for (int i = 0; i < 6; ++i)
        defs.push_back(cds::FieldDef(QString::fromLatin1(FormSettingsFields()[size_t(i)]), cds::FieldType::String, sizes[i]));
    return defs;
}

QColor SystemColor(bool shadow)
{
    const QPalette p = QApplication::palette();
    return shadow ? p.color(QPalette::Dark) : p.color(QPalette::Button);
}

// The ini sections, shared by the load and save methods so that both sides use the same spelling.
const QString kFont = QStringLiteral("FONT");
const QString kColor = QStringLiteral("COLOR");
const QString kBars = QStringLiteral("ACTIONBARS");

}  // namespace uUserSettings

TUserSettings::TUserSettings(QString userFolder) : FFolder(std::move(userFolder)) {}

QString TUserSettings::IniFileName() const
{
    return TAppConfig::WithTrailingSeparator(FFolder) + QStringLiteral("UserSet.ini");
}

QString TUserSettings::FormFileName() const
{
    return TAppConfig::WithTrailingSeparator(FFolder) + QStringLiteral("SetFrm.cds");
}

bool TUserSettings::EnsureFolder() const
{
    // An existing folder is recognised first because mkdir reports false for one. The parent
    // folder must already exist, as mkdir creates just the last level.
    const QFileInfo fi(FFolder);
    if (fi.isDir())
        return true;
    return QDir().mkdir(FFolder);
}

bool TUserSettings::LoadFontSettings(QFont& font) const
{
    if (!QFileInfo::exists(IniFileName()))
        return false;
    const TIniFile ini(IniFileName());
    using uUserSettings::kFont;
    if (!ini.SectionExists(kFont))
        return false;
    font.setFamily(ini.ReadString(kFont, QStringLiteral("Name"), QStringLiteral("MS San Serif")));
    // Qt accepts only point sizes above zero, so a stored 0 or -1 is raised to 1.
    font.setPointSize(std::max(1, ini.ReadInteger(kFont, QStringLiteral("Size"), 10)));
    // Kept in a mutable member because the method is const and QFont has no colour; FontColor
    // hands it out. When the file or the section is missing, the earlier value stays.
    FFontColor = ini.ReadInteger(kFont, QStringLiteral("Color"), 0);
    if (ini.ReadBool(kFont, QStringLiteral("fsBold"), false))
        font.setBold(true);
    if (ini.ReadBool(kFont, QStringLiteral("fsItalic"), false))
        font.setItalic(true);
    if (ini.ReadBool(kFont, QStringLiteral("fsUnderline"), false))
        font.setUnderline(true);
    return true;
}

void TUserSettings::SaveFontSettings(const QFont& font, int color) const
{
    EnsureFolder();
    TIniFile ini(IniFileName());
    using uUserSettings::kFont;
    ini.WriteString(kFont, QStringLiteral("Name"), font.family());
    ini.WriteInteger(kFont, QStringLiteral("Size"), font.pointSize());
    ini.WriteInteger(kFont, QStringLiteral("Color"), color);
    ini.WriteBool(kFont, QStringLiteral("fsBold"), font.bold());
    ini.WriteBool(kFont, QStringLiteral("fsItalic"), font.italic());
    ini.WriteBool(kFont, QStringLiteral("fsUnderline"), font.underline());
}

bool TUserSettings::LoadColorSettings(QColor& color, QColor& backColor) const
{
    if (!QFileInfo::exists(IniFileName()))
        return false;
    const TIniFile ini(IniFileName());
    using uUserSettings::kColor;
    if (!ini.SectionExists(kColor))
        return false;
    // The raw numbers are read first and turned into colours afterwards, so a missing key and a
    // stored 0 take the same path through ChosenColor.
    const int c = ini.ReadInteger(kColor, QStringLiteral("Color"), 0);
    const int b = ini.ReadInteger(kColor, QStringLiteral("BackColor"), 0);
    color = uUserSettings::ChosenColor(c, false);
    backColor = uUserSettings::ChosenColor(b, true);
    return true;
}

void TUserSettings::SaveColorSettings(const QColor& color, const QColor& backColor) const
{
    EnsureFolder();
    TIniFile ini(IniFileName());
    ini.WriteInteger(uUserSettings::kColor, QStringLiteral("Color"), uUserSettings::ColorToInt(color));
    ini.WriteInteger(uUserSettings::kColor, QStringLiteral("BackColor"), uUserSettings::ColorToInt(backColor));
}

std::optional<std::array<uUserSettings::TToolBarPlace, 4>>
TUserSettings::LoadToolBarSettings(const std::array<uUserSettings::TToolBarPlace, 4>& current) const
{
    if (!QFileInfo::exists(IniFileName()))
        return std::nullopt;
    const TIniFile ini(IniFileName());
    // Starts from the caller's places, so a file without the section still gives a result, equal
    // to the current places. Only a missing file gives none.
    auto bars = current;
    for (int i = 0; i < 4; ++i) {
        // The keys count from 1 while the array counts from 0: bars[0] is read from "Top1",
        // "Left1" and "Width1". SaveToolBarSettings must number them the same way.
        const QString n = QString::number(i + 1);
        bars[size_t(i)].Top = ini.ReadInteger(uUserSettings::kBars, QStringLiteral("Top") + n, current[size_t(i)].Top);
        bars[size_t(i)].Left = ini.ReadInteger(uUserSettings::kBars, QStringLiteral("Left") + n, current[size_t(i)].Left);
        bars[size_t(i)].Width = ini.ReadInteger(uUserSettings::kBars, QStringLiteral("Width") + n, current[size_t(i)].Width);
    }
    return bars;
}

void TUserSettings::SaveToolBarSettings(const std::array<uUserSettings::TToolBarPlace, 4>& bars) const
{
    EnsureFolder();
    TIniFile ini(IniFileName());
    for (int i = 0; i < 4; ++i) {
        const QString n = QString::number(i + 1);
        ini.WriteInteger(uUserSettings::kBars, QStringLiteral("Top") + n, bars[size_t(i)].Top);
        ini.WriteInteger(uUserSettings::kBars, QStringLiteral("Left") + n, bars[size_t(i)].Left);
        ini.WriteInteger(uUserSettings::kBars, QStringLiteral("Width") + n, bars[size_t(i)].Width);
    }
}

namespace uUserSettings {

// One attempt to load a file, with a failure turned into false so that OpenFormSettings can go on
// to its next source. The set is closed again after a failure, which leaves the next attempt a
// clean start.
bool TryLoad(cds::ClientDataSet& set, const QString& file)
{
    try {
        set.Close();
        set.SetFileName(QString());
        set.LoadFromFile(file);
        return true;
    } catch (const std::exception&) {
        set.Close();
        return false;
    }
}

// Replaces whatever the set held by an empty table of the six columns. The fields of a file loaded
// before have to go first, since they may belong to another layout.
void CreateEmpty(cds::ClientDataSet& set)
{
    set.Close();
    set.ClearFields();
    set.SetFileName(QString());
    set.SetFieldDefs(FormSettingsDefs());
    set.CreateDataSet();
}

}  // namespace uUserSettings

bool TUserSettings::OpenFormSettings(cds::ClientDataSet& set, const QString& settingsDir) const
{
    // The copies and the saving below need the folder to exist.
    EnsureFolder();
    const QString file = FormFileName();
    const QString backup = QFileInfo(file).path() + QStringLiteral("/SetFrm.bak");
    using uUserSettings::TryLoad;
    try {
        bool opened = false;
        if (QFileInfo::exists(file)) {
            if (TryLoad(set, file)) {
                opened = true;
                // QFile::copy does not overwrite, so the previous backup has to be removed first.
                // This happens only after the file itself has loaded, so a damaged file never
                // replaces a good backup.
                QFile::remove(backup);
                QFile::copy(file, backup);
            } else {
                if (QFileInfo::exists(backup)) {
                    // The damaged file makes room for the copy, again because QFile::copy refuses
                    // an existing target.
                    QFile::remove(file);
                    if (QFile::copy(backup, file))
                        opened = TryLoad(set, file);
                }
                if (!opened) {
                    QFile::remove(file);
                    const QString shared = TAppConfig::WithTrailingSeparator(settingsDir) + QStringLiteral("User0000/SetFrm.cds");
                    // When the user's folder is the shared one, the two paths name the same file
                    // and there is no other source to take. The copy is loaded from the user's own
                    // path, so the shared file stays untouched.
                    if (QFileInfo::exists(shared) && QFileInfo(shared).absoluteFilePath() != QFileInfo(file).absoluteFilePath()
                        && QFile::copy(shared, file))
                        opened = TryLoad(set, file);
                }
            }
        }
        // Reached when no source could be loaded, and also when the file never existed: a new user
        // starts with an empty table, without a look at the backup or the shared file.
        if (!opened) {
            uUserSettings::CreateEmpty(set);
            set.SaveToFile(file);
        }
        if (set.FieldCount() != 6) {
            // A layout file of an older version: its rows move into a table of the six columns.
            std::vector<std::vector<std::pair<int, cds::Value>>> rows;
            // For each of the six columns, its index in the loaded file or -1. A file holding only
            // the first three names in order gives 0, 1, 2, -1, -1, -1, and the last three columns
            // then stay unset in the converted rows.
            std::vector<int> map;
            for (const char* name : uUserSettings::FormSettingsFields()) {
                cds::Field* f = set.FindField(QString::fromLatin1(name));
                map.push_back(f ? f->Index() : -1);
            }
            // All rows are held in memory because CreateEmpty below discards the set's contents.
            // The column pointers go with them, hence the values are kept with their new index.
            for (set.First(); !set.Eof(); set.Next()) {
                std::vector<std::pair<int, cds::Value>> row;
                for (int i = 0; i < 6; ++i)
                    if (map[size_t(i)] >= 0)
                        row.emplace_back(i, set.Fields(map[size_t(i)])->AsValue());
                rows.push_back(std::move(row));
            }
            uUserSettings::CreateEmpty(set);
            for (const auto& row : rows) {
                set.Append();
                for (const auto& [i, v] : row)
                    set.Fields(i)->SetValue(v);
                set.Post();
            }
            set.SaveToFile(file);
        }
        // The set gets its file name and index only now, when its contents are final; loading,
        // saving and converting above name the path explicitly.
        set.SetFileName(file);
        set.SetLogChanges(false);
        set.SetIndexFieldNames(QStringLiteral("FORMNAME_"));
        return true;
    } catch (const std::exception&) {
        return false;
    }
}
