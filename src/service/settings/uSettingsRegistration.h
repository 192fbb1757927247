#pragma once
// The windows of options and settings registered with the window factory: the general and user
// options, the about windows and the calendar, the support letter and the update check, the
// quick-start page.

void RegisterSettingsWindows();
