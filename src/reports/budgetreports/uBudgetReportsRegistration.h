#pragma once
// Makes the budget and tax-register report forms reachable: registers each form class with the
// report form factory, so that the menu commands of their reports open them. Once at program
// start, after the reports.

void RegisterBudgetReports();
