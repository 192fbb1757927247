#pragma once
// The transfers of the chart tab plugged into the run order of the migration window: the check of
// the mapping (its error box, with the copy rule offered for a missing rule), the copy of the
// analytics books, the DOS transfer of entries and balances with the window's status bar, and
// the operations, balances and documents of a Windows data set.

class TUpgradeForm;
struct TTransferOptions;

namespace TransferStages {

// The boxes of the window's settings tab.
TTransferOptions OptionsOf(const TUpgradeForm& form);
// Plugs the stages in (once).
void Register();

}  // namespace TransferStages
