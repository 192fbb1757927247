#pragma once
// Registers the windows of the registers of materials, goods and fixed assets with the form
// factory and the register kind with the object runner (called once at the program's start).

void RegisterRegisterWindows();
