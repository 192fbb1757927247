#pragma once
// The register of settlements and the reconciliation act in the running program: their windows
// and the object kinds that the main menu's commands open.

void RegisterSettlementWindows();
