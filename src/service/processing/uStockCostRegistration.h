#pragma once
// The stock processings' windows in the modal form factory: the average cost of a month and
// the rebuild of a stock register.
void RegisterStockCostForms();
