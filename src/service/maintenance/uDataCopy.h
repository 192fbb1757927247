#pragma once
// The copy of a configuration's data that can be restored: a dBASE folder as the ZIP archive
// "CB<ddMMyy>.ZIP", a Firebird database by the engine's own backup "<база>_<yymmdd>.gbk"
// beside it (or "<база>_<yyyymmdd>.gbk" in the archive folder). A copy counts only when it has
// been read back: the archive tested and its tables' records counted, the backup restored into
// a scratch database whose tables hold the rows of the live one. A new copy is written under a
// temporary name and replaces an older one of the same name only when it is sound.
//
// A copy is restored into a new database file or folder beside the configuration's; that one
// takes the database's place at the next start (the restore request of the start-up), and the
// replaced database is kept aside under its dated name.

#include "core/util/uEventPump.h"
#include "platform/firebird/uFbClient.h"

#include <QDate>
#include <QString>

#include <functional>

class TAppConsoleCustom;

// Gives the windows their events while a backup or a restore reports line after line: at most
// once in 40 ms (a cancel is seen that soon).
class TLinePump : public TEventPump
{
public:
    TLinePump() : TEventPump(40) {}
};

class TDataCopy
{
public:
    explicit TDataCopy(TAppConsoleCustom& console);

    // The copy goes to the archive folder (the user's option), else beside the database.
    bool UseArchiveDir = false;
    QString ArchiveDir;
    // The date the copy's name carries.
    QDate Today = QDate::currentDate();
    // The program folder's "Pack" sub-folder takes the place of an archive folder that cannot
    // be made.
    QString PackFolder() const;

    std::function<void(const QString& text)> OnStatus;
    std::function<void(int position, int maximum)> OnGauge;

    // Makes and verifies the copy. False with Error when it failed; the copy is then not there
    // under its name (an older copy of that name stays as it was).
    bool Make();
    QString Target;   // the copy
    QString Error;

    // Restores the chosen copy (".gbk" or ".ZIP") into a new database beside the configuration's,
    // verifies it and asks for the swap at the next start. False with Error, nothing replaced.
    bool Restore(const QString& copyFile);
    // The restore replaces a database an interrupted restructuring left damaged (kept aside as
    // such), not one the user chose to replace.
    bool Damaged = false;
    QString Restored;   // the new database file or folder

    // The names of the copies.
    static QString DbfCopyName(const QString& folder, const QDate& date);
    static QString FbCopyName(const QString& dbPath, const QString& folder, const QDate& date, bool archive);
    // Removes what a copy or a restore killed half-way left in the folder.
    static void RemoveLeftovers(const QString& folder);
    // The suffix of a copy being written, and of a scratch database of its check.
    static QString PartSuffix() { return QStringLiteral(".part"); }
    static QString ScratchSuffix() { return QStringLiteral(".verify"); }

    // Seam for tests: called at each step of a copy, a restore and a swap ("stream": a piece of
    // the copy has been written, "check": a piece of its trial restore; "written": the new
    // copy is complete under its temporary name; "verified": it passed its check and is about
    // to take its name; "restored": a restore's new database is complete). A hook may throw or
    // end the process there.
    static void SetStepHook(std::function<void(const QString& step)> hook);
    static void Step(const QString& step);

    // The attachment's parameters of the configuration's Firebird database.
    TFbConnectParams ConnectParams() const;

private:
    TAppConsoleCustom& FConsole;
    // The new file or folder takes its name (after the test seam's step); false with Error.
    bool TakeName(const QString& part, const QString& name, const QString& step);
    void Status(const QString& text);
    QString DbfTargetFolder();
    bool MakeDbf();
    bool MakeFirebird();
    bool MakeFirebirdByTool(const QString& file);
    bool RestoreDbf(const QString& copyFile);
    bool RestoreFirebird(const QString& copyFile);
};
