// libFuzzer's entry points for one target, chosen at build time (DN_FUZZ_TARGET).
#include "FuzzTargets.h"

#include <cstdio>
#include <cstdlib>

namespace {
fuzz::TFuzzBody Body = nullptr;
}

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::EnsureApplication();
    const fuzz::TFuzzTarget* t = fuzz::FindTarget(QStringLiteral(DN_FUZZ_TARGET));
    if (!t) {
        std::fprintf(stderr, "no fuzz target %s\n", DN_FUZZ_TARGET);
        std::abort();
    }
    Body = t->Body;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Body(data, size);
    return 0;
}
