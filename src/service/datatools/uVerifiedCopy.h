#pragma once
// The verified copy of the data taken before a run that changes rows (the integrity check with its
// repairs, the replacement of an analytic, the deletion of a period): the configuration's data copy
// made and read back. When it cannot be made the user is asked whether to go on without it.

#include <QString>

#include <functional>

class TAppConsole;

// The copy itself; tests put their own (true when it is there, else false with the reason).
using TTakeCopy = std::function<bool(QString& error)>;
TTakeCopy& VerifiedCopyHook();

// True when the copy is there, or the user chose to go on without it ("Да" to the question titled
// `title`); `status` shows the copy's progress.
bool TakeVerifiedCopy(TAppConsole& console, const QString& title, const std::function<void(const QString&)>& status = {});
