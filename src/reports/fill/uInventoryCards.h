#pragma once
// The inventory cards of fixed assets: the card of one asset (forms 0511106 and 0504031) with its cost,
// norms, commissioning and disposal, components, modernisations, major repairs and revaluations, the
// lines of its cost's changes and (0504031) its places; the group card (form 0504032), one card per
// group of assets held together (legal entity, account, budget classification code, place, responsible
// person) with a line per balance, receipt and disposal, the running quantity and amount, the
// depreciation norms and amounts of the group and its revaluations.

class TDNReport;

void FillInventoryCard(TDNReport& report);
void FillGroupInventoryCard(TDNReport& report);

// Registers the routine with the report engine, with its sections and values.
void RegisterInventoryCards();
