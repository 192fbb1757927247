#pragma once
// The user's settings folder below the configuration's settings folder: "UserSet.ini" (font,
// colours, tool-bar places) and "SetFrm.cds" (the window layouts, with its backup "SetFrm.bak").

#include <QColor>
#include <QFont>
#include <QString>

#include <array>
#include <optional>

namespace cds { class ClientDataSet; }

namespace uUserSettings {

// The user folder: the settings folder followed by "User0000" when all users share one folder,
// else by "User" and the user's whole code, trimmed (characters other than letters, digits, "-"
// and "_" written as "%" and four hex digits), so that every code has a folder of its own.
QString UserFolderName(const QString& settingsDir, const QString& userCode, bool shared);
// The name earlier versions gave: the code's first four characters, trimmed, padded with "0" on
// the left to four (shared by codes such as "1" and "0001").
QString LegacyUserFolderName(const QString& settingsDir, const QString& userCode);
// A user whose folder does not exist yet gets a copy of the files of the folder an earlier
// version used for the code. True when something was copied.
bool AdoptLegacyUserFolder(const QString& settingsDir, const QString& userCode, const QString& userDir);

// Colours are whole numbers red + 256 * green + 65536 * blue.
QColor ColorFromInt(int value);
int ColorToInt(const QColor& color);
// A stored colour choice; 0 is no choice: the desktop's face colour (its shadow colour for a
// background).
QColor ChosenColor(int value, bool shadow = false);

struct TToolBarPlace
{
    int Top = 0;
    int Left = 0;
    int Width = 0;
};

// The names of the six layout columns, in file order.
const std::array<const char*, 6>& FormSettingsFields();

}  // namespace uUserSettings

class TUserSettings
{
public:
    explicit TUserSettings(QString userFolder);
    const QString& Folder() const { return FFolder; }
    QString IniFileName() const;       // "UserSet.ini"
    QString FormFileName() const;      // "SetFrm.cds"
    // Creates the folder (one level) when it is missing.
    bool EnsureFolder() const;

    // [FONT]: false (font unchanged) when the file or the section is missing. Styles are only
    // added.
    bool LoadFontSettings(QFont& font) const;
    void SaveFontSettings(const QFont& font, int color) const;
    // The font colour read with the font (0 when missing).
    int FontColor() const { return FFontColor; }
    // [COLOR]: a value of 0 (or a missing key) gives the system colour (button face for the
    // program colour, button shadow for the back colour). False when the section is missing.
    bool LoadColorSettings(QColor& color, QColor& backColor) const;
    void SaveColorSettings(const QColor& color, const QColor& backColor) const;
    // [ACTIONBARS] of the four tool bars; none when the file does not exist (the main window
    // then arranges its bars itself). A missing key keeps the current value.
    std::optional<std::array<uUserSettings::TToolBarPlace, 4>>
    LoadToolBarSettings(const std::array<uUserSettings::TToolBarPlace, 4>& current) const;
    void SaveToolBarSettings(const std::array<uUserSettings::TToolBarPlace, 4>& bars) const;

    // Opens the layout file into the set: a damaged file is replaced by its backup, then by the
    // shared user's file, then by an empty table; a file of an older layout is converted. The
    // backup is refreshed after each successful opening. False when even an empty table could
    // not be prepared.
    bool OpenFormSettings(cds::ClientDataSet& set, const QString& settingsDir) const;

private:
    QString FFolder;
    mutable int FFontColor = 0;
};
