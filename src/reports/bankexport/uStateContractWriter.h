#pragma once

// State-contract information for the Treasury register in the format "УФК (2008.11) вер. 3.0": one
// file per document, ".SK" with the contract ("SK"), its financing ("SKR1" budget, "SKR2" other
// sources), its subject lines ("SKR3") and the supplier ("SKR4"); ".IU" with the execution or the
// termination of a contract ("IU").

#include "reports/bankexport/uExportDocuments.h"

namespace BankExport {

inline const QString KindContractInformation = QStringLiteral("Сведения о ГК (его изменении)");
inline const QString KindContractExecution = QStringLiteral("Сведения об исполнении (о прекращении действия) ГК");

bool IsStateContractKind(const QString& kind);

// The lines of one file; gaps receives one message per classification that could not be written.
QStringList ContractInformationLines(const TExportPayer& payer, const TExportStateContract& contract, QStringList& gaps);
QStringList ContractExecutionLines(const TExportPayer& payer, const TExportStateContract& contract);

}  // namespace BankExport
