#pragma once
// The journal of reporting forms in the program: report 1301 of the menu opens it, and the external
// report of a row makes its new or copied row and opens the row's window where one is installed.

void RegisterExternalReporting();
