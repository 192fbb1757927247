#pragma once
// The month-close document forms installed in the document form factory.

void RegisterClosingForms();
