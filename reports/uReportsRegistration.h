#pragma once
// Makes reports reachable in the running program: the object runner creates "TDNReport" by class
// name for the report commands (with each command's connect id) and opens its parameter form.

// Registers the report class with the object runner; once at program start.
void RegisterReports();
