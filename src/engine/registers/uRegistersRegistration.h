#pragma once
// Hooks tax accounting into the console: its module opened at the start, refreshed after its
// books are saved.

struct TProgramHooks;

void RegisterTaxAccounting(TProgramHooks& hooks);
