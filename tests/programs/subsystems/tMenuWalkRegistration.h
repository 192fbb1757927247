#pragma once
// The registrations of the whole program, as pDn makes them.
class TAppConsole;
void InstallMenuWalkSubsystems();
void MenuWalkConsoleCreated(TAppConsole& console);
