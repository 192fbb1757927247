#pragma once
// Installs the goods document form with the document form factory.

void RegisterGoodsForms();
