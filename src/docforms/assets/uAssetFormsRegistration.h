#pragma once
// Installs the fixed-asset operation form with the document form factory.

void RegisterAssetForms();
