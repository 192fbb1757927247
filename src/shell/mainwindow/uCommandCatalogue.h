#pragma once
// The commands of the main window: names, captions, categories, tags and families, the main menu
// tree, the four tool bars, the icons given at start and the rules that hide menu entries. The
// main window builds its actions, menus and bars from these tables.
//
// A family shares one handler, which finds the object's number in the command's name (cmdRunDir,
// cmdJurDoc: the four characters after the nine-character prefix; cmdRunService: after the
// thirteen-character prefix) or in its tag (reports, registers, tax registers).

#include <QString>
#include <QStringList>

#include <map>
#include <vector>

enum class TCommandFamily {
    Single,            // a handler of its own
    RunDir,            // reference books by number
    JurDoc,            // journals of documents by number
    RunService,        // service commands by number
    RunReport,         // reports by tag
    Register,          // stock and fixed-asset registers by tag
    RegisterKAG,       // settlements with counterparties
    RegisterKAGSverka, // reconciliation acts
    TaxAccount,        // tax-accounting registers by tag, caption as title
    RunProc,           // processing, handlers of their own
    Slot,              // the 31 slots of "Действия"
    Placeholder,       // no handler
};

struct TCommandDef
{
    QString Name;
    QString Caption;
    QString Category;
    int Tag = 0;
    TCommandFamily Family = TCommandFamily::Single;
};

// Every command, in catalogue order.
const std::vector<TCommandDef>& CommandCatalogue();
const TCommandDef* FindCommand(const QString& name);

// The number a family handler reads from a command: the digits of the name for cmdRunDir,
// cmdJurDoc and cmdRunService (ok false when there are none), the tag otherwise.
int CommandNumber(const TCommandDef& command, bool* ok = nullptr);
int CommandNumberFromName(const QString& name, int prefixLength, bool* ok = nullptr);

// A menu: its title and entries. Entries: a command name; "|" a separator; "|b" a separator shown
// only in budget mode; ">Title" opens a submenu, "<" closes it.
struct TMenuDef
{
    QString Title;
    QStringList Entries;
};
const std::vector<TMenuDef>& MainMenuTree();

struct TToolBarDef
{
    QString Name;
    QString Title;
    QStringList Entries; // command names and "|"
};
const std::vector<TToolBarDef>& ToolBarTree();

// Command name -> icon name given at start.
const std::map<QString, QString>& CommandIconNames();
// The icon of the submenu "Администрирование".
inline QString AdministrationIconName() { return QStringLiteral("ADMIN"); }

// When a menu entry (command name, submenu title or "|b") is visible.
enum class TEntryRule { Always, BudgetOnly, NonBudgetOnly, SupportOnly };
TEntryRule MenuEntryRule(const QString& menuTitle, const QString& entry);
bool MenuEntryVisible(TEntryRule rule, bool budgetMode, bool supportInstallation);

// The number of slots of "Действия".
constexpr int ActionSlotCount = 31;
