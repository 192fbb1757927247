#pragma once
// Every book of the menu opens in the reference-book window; the element forms of the books are
// found by their kind (once at the program's start).

void RegisterReferenceWindows();
