#pragma once
// A report configuration per suite: an embedded Firebird database or a dBASE folder with the
// options (accounting period 2024), a small chart of accounts (commercial accounts, a budget
// account and an off-balance one), the tables of a few report parameter sets and report tables,
// the print-form catalogue, legal entities and entry journals. A forms folder of test templates,
// the shell's services (budget mode, rights, options, the template choice) and recorded message
// boxes are the test's own.

#include "core/util/uMessageBox.h"
#include "reports/fill/uDNReport.h"
#include "shell/mainwindow/uShellServices.h"
#include "programs/pDnTotals/uTotalsHost.h"
#include "reports/workbook/uDnF1BookEnvironment.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <ostream>

inline void PrintTo(const QString& text, std::ostream* os) { *os << '"' << text.toStdString() << '"'; }

class TCustomReportForm;

namespace tReports {

// Account ids of the chart (in file order).
enum : int { Acc20 = 1, Acc2001 = 2, Acc200101 = 3, Acc10111 = 4, Acc01 = 5, Acc51 = 6 };

class TReportDb
{
public:
    explicit TReportDb(const QString& kind);
    QTemporaryDir Dir;
    QString Kind;
    std::unique_ptr<TTotalsHost> Host;
    QString Failure;
    // Empties the tables the tests write.
    void Clear();
    // The chart of accounts replaced by the one of a chart file (the totals tool's columns: ids in
    // file order) and read again by the console; false with the reason in Failure.
    bool ReplaceChart(const QString& fileName);
    // Appends a row to a table (field key -> value); its id.
    int AddRow(const QString& tableKey, const std::vector<std::pair<QString, cds::Value>>& values);
    // A book in the catalogue of books under the id the chart's analytics kinds name it by.
    void AddCatalogueBook(int id, const QString& tableKey, const QString& name);
    // The rows of a table: each a map of field key -> value text.
    int RowCount(const QString& tableKey, const QString& condition = QString());
    static QStringList TableKeys();
};

// The shell as the tests want it.
class TTestShell : public TShellServices
{
public:
    bool Budget = false;
    bool ReadRight = true;
    QString Kind;
    std::map<QString, QString> General, User;
    QString Choice;              // the answer to a choice among several templates
    QStringList ChoiceLines;     // the lines offered
    bool BudgetMode() override { return Budget; }
    bool CheckReadAccess(const QString&) override { return ReadRight; }
    QString GeneralOption(const QString& key) override { return General.count(key) ? General[key] : QString(); }
    QString UserOption(const QString& key) override { return User.count(key) ? User[key] : QString(); }
    QString UserField(const QString& key) override { return key == QStringLiteral("_DLJ_") ? QStringLiteral("Бухгалтер") : QString(); }
    QString ApplicationKind() override { return Kind; }
    std::map<QString, int> ReferenceIds;   // the catalogue's ids of reference books by kind
    int ReferenceIdByKind(const QString& key) override { return ReferenceIds.count(key) ? ReferenceIds[key] : 0; }
    TCustomJournalProtocol* Protocol = nullptr;   // the session's protocol of user actions
    TCustomJournalProtocol* SessionProtocol() override { return Protocol; }
    QString ChooseValueFromList(const QStringList& lines, const QString&) override
    {
        ChoiceLines = lines;
        return Choice;
    }
};

template <bool Dbf>
class TReportSuite : public ::testing::Test
{
protected:
    static TReportDb* Db;
    static void SetUpTestSuite() { Db = new TReportDb(Dbf ? QStringLiteral("DBF") : QStringLiteral("INTERBASE")); }
    static void TearDownTestSuite()
    {
        delete Db;
        Db = nullptr;
    }
    void SetUp() override;
    void TearDown() override;

    // Writes "<code>.vts" into the forms folder: a book whose sheet "Лист1" holds the given
    // sections (name -> rows of cell texts).
    void WriteTemplate(const QString& code, const std::vector<std::pair<QString, std::vector<QStringList>>>& sections);
    // A catalogue row of a report template.
    void AddTemplateRow(const QString& reportKey, const QString& code, const QString& descr = QString());
    // The messages so far ("caption: text"), cleared.
    QStringList TakeMessages();

    QTemporaryDir Forms;
    QTemporaryDir HandOver;
    TTestShell Shell;
    TShellServices* PreviousShell = nullptr;
    QStringList Messages;
    TMessageBoxPresenter PreviousPresenter;
    std::unique_ptr<TDnF1BookEnvironmentScope> Environment;
};

template <bool Dbf> TReportDb* TReportSuite<Dbf>::Db = nullptr;

using TFbReports = TReportSuite<false>;
using TDbfReports = TReportSuite<true>;

// The last parameter form of a report that a menu command opened, or none.
TCustomReportForm* OpenReportForm();
// Every report's parameter form and built sheet window closed.
void CloseReportWindows();

}  // namespace tReports
