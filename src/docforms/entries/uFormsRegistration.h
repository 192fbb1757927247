#pragma once
// Installs the document forms of this library with the document form factory.

void RegisterEntryForms();
