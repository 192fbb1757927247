#pragma once
// The reconciliation and reformation document form installed in the document form factory.

void RegisterReconciliationForms();
