#pragma once
// Installs the control-ratio window and the check behind the journal of documents' "Контр.
// соотношения", the journal of reporting forms' "Контроль показателей" and the interchange reader.
void RegisterVNOCheck();
