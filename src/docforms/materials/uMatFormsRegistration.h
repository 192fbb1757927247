#pragma once
// Installs the document forms of materials in use and of food issue with the document form factory.

void RegisterMatForms();
