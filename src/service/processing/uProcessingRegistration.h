#pragma once
// The processing windows of the batch processings, registered with the modal form factory by
// their class names.

void RegisterProcessingForms();
