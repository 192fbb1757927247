#pragma once
// What the tests of the ledger reports share: a report of a key with the program's stored template,
// rows written into its report table, and the filled sheet read from the book and, written as .xls,
// by xlrd.

#include "tBookXls.h"
#include "tReportFixture.h"

#include "platform/xls/XlsTestUtil.h"
#include "core/data/uDnDataSet.h"
#include "platform/xls/uXlsBinding.h"
#include "reports/fill/uAccountAnalyses.h"
#include "reports/fill/uAccountCards.h"
#include "reports/fill/uOperationsJournals.h"
#include "reports/fill/uCashJournals.h"
#include "reports/fill/uTurnoverBalanceSheets.h"
#include "programs/pDnTotals/uTotalsBook.h"
#include "reports/workbook/uDnF1Book.h"

#include <QDir>
#include <QFile>
#include <QProcess>

namespace tReports {


using TFields = std::vector<std::pair<QString, cds::Value>>;

// The suite of the ledger reports: a report of a key whose template is the program's stored one.
template <bool Dbf>
class TLedgerSuite : public TReportSuite<Dbf>
{
protected:
    std::unique_ptr<TDNReport> Report(const QString& key, const QString& code)
    {
        RegisterTurnoverBalanceSheets();
        RegisterAccountAnalyses();
        RegisterAccountCards();
        RegisterOperationsJournals();
        RegisterCashJournals();
        CopyProgramTemplate(code);
        this->AddTemplateRow(key, code);
        auto report = std::make_unique<TDNReport>(nullptr, key, QStringLiteral("Отчет"), 0, false);
        report->DataSet2->Edit();
        report->DataSet2->SetFieldValue(QStringLiteral("_BDATE_"), cds::Value(QDate(2024, 1, 1)));
        report->DataSet2->SetFieldValue(QStringLiteral("_EDATE_"), cds::Value(QDate(2024, 3, 31)));
        report->DataSet2->Post();
        return report;
    }
    // The same with fields of its parameter record set.
    std::unique_ptr<TDNReport> ReportWith(const QString& key, const QString& code, const TFields& params)
    {
        auto report = Report(key, code);
        report->DataSet2->Edit();
        for (const auto& [field, value] : params)
            report->DataSet2->SetFieldValue(field, value);
        report->DataSet2->Post();
        return report;
    }
    // The program's stored template in the forms folder.
    void CopyProgramTemplate(const QString& code)
    {
        const QString forms = this->Forms.path() + QLatin1Char('/');
        QFile::remove(forms + code + QStringLiteral(".vts"));
        EXPECT_TRUE(QFile::copy(QStringLiteral(DN_SOURCE_DIR "/data/templates/") + code + QStringLiteral(".vts"),
                                forms + code + QStringLiteral(".vts")));
    }
};

inline void AddRows(TDNReport& report, const std::vector<TFields>& rows)
{
    for (const TFields& row : rows) {
        report.MainDataSet->Insert();
        for (const auto& [key, value] : row)
            report.MainDataSet->SetFieldValue(key, value);
        report.MainDataSet->Post();
    }
}

inline TFields With(TFields row, const TFields& more)
{
    row.insert(row.end(), more.begin(), more.end());
    return row;
}

// hledger reads its journal in the locale's encoding: under the tests' LANG=C it would refuse every
// Cyrillic name of the journal, so it runs under a UTF-8 locale.
inline void RunInUtf8Locale(QProcess& p)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
    p.setProcessEnvironment(env);
}

// The rows of hledger's CSV output for the arguments (its header row left out), each split into cells.
inline std::vector<QStringList> HledgerCsv(const QStringList& args)
{
    QProcess p;
    RunInUtf8Locale(p);
    p.start(QStringLiteral("hledger"), args + QStringList{QStringLiteral("-O"), QStringLiteral("csv")});
    p.waitForFinished(60000);
    std::vector<QStringList> rows;
    const QStringList lines = QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    for (int i = 1; i < lines.size(); ++i)
        rows.push_back(SplitCsvLine(lines[i]));
    return rows;
}

// An amount of hledger's output ("-1,234.50 RUB") in kopecks.
inline qint64 HledgerCents(const QString& amount)
{
    return qRound64(QString(amount).remove(QStringLiteral("RUB")).remove(QLatin1Char(',')).trimmed().toDouble() * 100);
}

using LedgerStorages = ::testing::Types<std::false_type, std::true_type>;

}  // namespace tReports
