#pragma once
// The forms of the interchange documents in the document form factory.

void RegisterInterchangeForms();
