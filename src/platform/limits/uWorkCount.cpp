/*
 * Defines the process-wide counters, one atomic per kind, starting at zero.
 */
#include "platform/limits/uWorkCount.h"

namespace limits::workcount {

std::atomic<quint64> Counts[int(TWork::Kinds)] = {};

} // namespace limits::workcount
