#pragma once
// The stock processings' windows in the modal form factory: the average cost of a month.
void RegisterStockCostForms();
