#pragma once

// One run of the bank export: the documents of a kind, period and legal entity taken from their
// journal, filtered, counted in a first pass and written in a second into one file that replaces
// the old one only when every document was written.

#include "reports/bankexport/uExportDocuments.h"

#include <QDate>
#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

namespace BankExport {

struct TRunSettings {
    int LegalEntityId = 0;
    int AccountId = 0;
    int OfficeId = 0;
    QString Kind = KindPaymentOrder;
    QString Format;
    QString CodePage;
    QString Folder;                // `EXPPATH_`
    QString ReceivingProgram;      // `POLUCH_`
    QDate BeginDate, EndDate;
    int SequenceDigit = 1;
    bool BudgetMode = false;
};

struct TRunResult {
    enum TOutcome { Done, NoDocuments, Refused, Failed };
    TOutcome Outcome = Failed;
    int Counted = 0;               // accepted in the first pass
    double Total = 0;
    int Written = 0;               // written in the second pass
    QString FileName;
    QString Error;                 // Failed: why, for the user
    QStringList Warnings;          // documents skipped or written with replaced characters
};

// The document kind code and the journal of a kind name; false for a kind this export does not know.
bool KindSource(const QString& kind, QString& kindCode, QString& journalKey);

// The formats offered for a kind, in the window's order.
QStringList FormatsOfKind(const QString& kind, bool budgetMode);

// True when the pair is written by this release; otherwise the message that says so.
bool IsServedPair(const QString& kind, const QString& format, QString* message = nullptr);

class TBankExportRun
{
public:
    // Asked before an existing file is replaced; false keeps it and ends the run.
    std::function<bool(const QString& fileName)> ConfirmReplace;
    // Progress of the second pass, in percent.
    std::function<void(int percent)> Progress;

    TRunResult Execute(const TRunSettings& settings);

private:
    // State contracts go one document to a file; a refused replacement skips the document.
    void ExportStateContracts(const TRunSettings& settings, const TExportPayer& payer, int kindId,
                              const std::vector<int>& documents, TRunResult& result);
};

}  // namespace BankExport
