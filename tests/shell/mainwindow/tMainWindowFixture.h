#pragma once
// A main window with services of the test's own: no console, no database; object kinds and
// forms are registered by the tests.

#include "core/util/uMessageBox.h"
#include "shell/mainwindow/uAppConsoleForm.h"
#include "shell/mainwindow/uObjectRunner.h"
#include "shell/mainwindow/uShellServices.h"

#include <QHash>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <deque>
#include <memory>
#include <ostream>

inline void PrintTo(const QString& s, std::ostream* os)
{
    *os << '"' << s.toStdString() << '"';
}

namespace tMainWindow {

class TTestShellServices : public TShellServices
{
public:
    QString Folder;
    bool Budget = false;
    bool Exclusive = false;
    bool Printer = false;
    QHash<QString, QString> Options{{QStringLiteral("_IDCUR_"), QStringLiteral("1")}};
    QHash<QString, int> CatalogueIds;
    QStringList ReadRefused, WriteRefused;
    QString ChooseAnswer;
    QStringList Chosen;   // captions of the lists offered
    bool SheetReadable = true;

    int ReferenceIdByKind(const QString& key) override { return CatalogueIds.value(key, 0); }
    bool BudgetMode() override { return Budget; }
    QString GeneralOption(const QString& key) override { return Options.value(key); }
    QString UserOption(const QString& key) override { return Options.value(key); }
    QString ApplicationKind() override { return QStringLiteral("БУХГАЛТЕРИЯ"); }
    bool ChartSnapshotOn() override { return Snapshot; }
    void SetChartSnapshotOn(bool on) override { Snapshot = on; }
    bool PrinterAvailable() override { return Printer; }
    QString ProgramFolder() override { return Folder; }
    QString UserFolder() override { return Folder; }
    QString ConfigurationName() override { return QStringLiteral("Тестовая конфигурация"); }
    bool ExclusiveMode() override { return Exclusive; }
    QString ChooseValueFromList(const QStringList& lines, const QString& caption) override
    {
        Chosen << caption;
        Q_UNUSED(lines);
        return ChooseAnswer;
    }
    bool CheckSheetFile(const QString&) override { return SheetReadable; }
    void AddMonitorMessage(const QString&) override {}
    void WriteErrorLog(const QString& text, bool show) override { Logged << (show ? "show:" : "log:") + text; }
    void SaveFontSettings(const QFont&) override {}
    void SaveColorSettings(const QColor&, const QColor&) override {}
    void WriteConfigColor(const QColor&) override {}
    bool CheckReadAccess(const QString& key) override { return Refuse(ReadRefused, key, false); }
    bool CheckWriteAccess(const QString& key) override { return Refuse(WriteRefused, key, true); }
    bool HasWriteRight(const QString& key) override { return !WriteRefused.contains(key); }
    QString UserField(const QString& key) override { return Options.value(key); }
    TCustomJournalProtocol* SessionProtocol() override { return nullptr; }

    bool Snapshot = true;
    QStringList Logged;

private:
    static bool Refuse(const QStringList& refused, const QString& key, bool write)
    {
        if (!refused.contains(key))
            return true;
        ShowMessageBoxStr(write ? QStringLiteral("Вы не имеете прав изменения информации!")
                                : QStringLiteral("Вы не имеете прав доступа к информации!"),
                          QStringLiteral("Контроль прав доступа"), MB_ICONERROR);
        return false;
    }
};

// What a fake object kind saw.
struct TKindLog
{
    QStringList Created;       // keys (or window names)
    QList<TOpenRequest> Requests;
    int Destroyed = 0;
};

class MainWindowTest : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    // A kind whose objects are plain objects named after the request's window name (or key)
    // and whose Show opens a blank MDI window of that name.
    void RegisterFakeKind(const QString& className, TKindLog& log, bool ready = true, bool showResult = true);
    // Creates a blank MDI child of that name and tag.
    QWidget* OpenChild(const QString& name, int tag = 0, const QString& caption = QString());
    int ChildCount() const;
    QStringList ChildNames() const;
    // Runs the close queue to its end.
    void RunCloseQueue();

    QTemporaryDir Dir;
    QString WorkingFolder;   // the test program's current folder when the test began
    TTestShellServices Services;
    TShellServices* PreviousServices = nullptr;
    std::unique_ptr<TAppConsoleForm> Window;
    QStringList RegisteredKinds;
    // Logs live as long as the fixture: the objects they count may outlive the test body.
    TKindLog& NewLog() { return Logs.emplace_back(); }
    std::deque<TKindLog> Logs;
    QStringList RegisteredForms;
};

}  // namespace tMainWindow
