// The ledger reports of the menu "Отчеты" walked in both modes of the program, commercial and
// budget accounting, on a fresh demo configuration: each command that reaches a ledger report
// opens that report's own parameter form (never the generic one) or is hidden in that mode, and the
// commands of the account turnover book, the chessboard, the VAT books and the budget general
// ledgers are there in the mode they belong to.

#include "tDemoProgram.h"
#include "tMenuWalker.h"

#include "core/data/uDnDataSet.h"
#include "shell/mainwindow/uAppConsoleForm.h"

#include <gtest/gtest.h>

#include <map>

namespace {

// The ledger report commands of "Отчеты" and the form each opens.
const std::map<QString, QString>& LedgerCommands()
{
    static const std::map<QString, QString> commands = {
        {QStringLiteral("0101"), QStringLiteral("TR2001RepForm")}, {QStringLiteral("0102"), QStringLiteral("TR2013RepForm")},
        {QStringLiteral("0103"), QStringLiteral("TR2012RepForm")}, {QStringLiteral("0201"), QStringLiteral("TR2004RepForm")},
        {QStringLiteral("0202"), QStringLiteral("TR2014RepForm")}, {QStringLiteral("0203"), QStringLiteral("TR2015RepForm")},
        {QStringLiteral("0204"), QStringLiteral("TR2002RepForm")}, {QStringLiteral("0205"), QStringLiteral("TR2017RepForm")},
        {QStringLiteral("0501"), QStringLiteral("TR2020RepForm")}, {QStringLiteral("0502"), QStringLiteral("TR2020RepForm")},
        {QStringLiteral("0701"), QStringLiteral("TR2011RepForm")}, {QStringLiteral("0802"), QStringLiteral("TR2011RepForm")},
        {QStringLiteral("0903"), QStringLiteral("TR2011RepForm")},
        {QStringLiteral("0801"), QStringLiteral("TR2040RepForm")}, {QStringLiteral("0804"), QStringLiteral("TR2016RepForm")},
        {QStringLiteral("0805"), QStringLiteral("TR2019RepForm")}, {QStringLiteral("0806"), QStringLiteral("TR2018RepForm")},
        {QStringLiteral("0901"), QStringLiteral("TR2005RepForm")}, {QStringLiteral("0902"), QStringLiteral("TR2006RepForm")},
        {QStringLiteral("0904"), QStringLiteral("TR2021RepForm")}, {QStringLiteral("0905"), QStringLiteral("TR2040RepForm")},
        {QStringLiteral("0906"), QStringLiteral("TR2040RepForm")}, {QStringLiteral("1203"), QStringLiteral("TR2003RepForm")},
    };
    return commands;
}

// The mode as the configuration's options hold it, its books read again as a start reads them.
void SetMode(TAppConsoleForm& window, TAppConsole& console, bool budget)
{
    TDnDataSet* options = console.DataSetByName(QStringLiteral("OptionsDataSet"));
    if (options && options->RecordCount() > 0) {
        options->Edit();
        options->SetFieldValue(QStringLiteral("_ISBUDJET_"), cds::Value(budget ? QStringLiteral("1") : QStringLiteral("0")));
        options->Post();
        options->ApplyUpdates(false);
    }
    console.CreateCachedDataSets();
    EXPECT_EQ(console.BudgetModeOn, budget);
    window.ApplyMenuVisibility(budget, false);
    tMenuWalker::Settle(50);
}

// The commands of "Отчеты" walked in one mode: command number -> what it opened.
std::map<QString, QString> WalkReports(TAppConsoleForm& window, TAppConsole& console, bool budget)
{
    SetMode(window, console, budget);
    std::map<QString, QString> opened;
    for (const QString& line : tMenuWalker::WalkMenu(window, nullptr, nullptr, QStringLiteral("Отчеты"))) {
        const QString command = line.section(QLatin1Char('\t'), 0, 0).section(QLatin1Char('/'), -1);
        if (command.startsWith(QLatin1String("micmdRunReport")))
            opened[command.mid(14)] = line.section(QLatin1Char('\t'), 1);
    }
    return opened;
}

}  // namespace

TEST(LedgerMenuModes, EveryLedgerReportCommandOpensItsOwnFormInBothModes)
{
    tDemoProgram::TDemoProgram program;
    TAppConsoleForm* window = program.Window();
    ASSERT_TRUE(window) << program.StartErrors.join(QLatin1Char('\n')).toStdString();
    tMenuWalker::ShowForWalk(*window);
    for (const bool budget : {false, true}) {
        const std::map<QString, QString> opened = WalkReports(*window, *program.Console(), budget);
        const char* mode = budget ? "budget" : "commercial";
        for (const auto& [command, form] : LedgerCommands()) {
            const auto it = opened.find(command);
            ASSERT_NE(it, opened.end()) << mode << ": no command " << command.toStdString();
            if (it->second != QLatin1String("hidden"))
                EXPECT_EQ(it->second.toStdString(), (QStringLiteral("window:") + form).toStdString()) << mode << ": " << command.toStdString();
        }
        // The commands of the turnover book, the chessboard and the VAT books in the commercial
        // mode; those of the general ledgers of budget accounting in the budget mode.
        const QStringList shown = budget ? QStringList{QStringLiteral("0801"), QStringLiteral("0905"), QStringLiteral("0906")}
                                         : QStringList{QStringLiteral("0102"), QStringLiteral("0103"), QStringLiteral("0501"), QStringLiteral("0502")};
        for (const QString& command : shown)
            EXPECT_NE(opened.at(command), QStringLiteral("hidden")) << mode << ": " << command.toStdString();
    }
    SetMode(*window, *program.Console(), false);
}
