#pragma once
// The windows of the checks and mass changes of the data, registered with the form factories.

void RegisterDataToolsForms();
