#pragma once
// Registers the windows of reference-book template sets with the form factories.
void RegisterRefCheckWindows();
