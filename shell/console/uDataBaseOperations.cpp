/*
 * Keeps a single runner for the whole process and forwards maintenance calls to it.
 */
#include "shell/console/uDataBaseOperations.h"

namespace DataBaseOperations {

namespace uDataBaseOperations {
// Built on first use, so SetRunner works even during static initialisation elsewhere.
TRunner& RunnerSlot()
{
    static TRunner runner;
    return runner;
}
}  // namespace uDataBaseOperations

void SetRunner(TRunner runner)
{
    uDataBaseOperations::RunnerSlot() = std::move(runner);
}

bool HasRunner()
{
    return static_cast<bool>(uDataBaseOperations::RunnerSlot());
}

int Run(TAppConsoleCustom& console, int mode)
{
    const TRunner& runner = uDataBaseOperations::RunnerSlot();
    return runner ? runner(console, mode) : ResultFailed;
}

}  // namespace DataBaseOperations
