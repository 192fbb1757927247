#pragma once
// The parameter forms of the consolidated reports over imported documents, registered with the
// report form factory by their class names.

void RegisterConsolidatedReports();
