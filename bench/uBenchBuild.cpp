// Figures mean something only from a benchmark compiled as released. The test command builds the
// benchmarks unoptimised (DN_BENCH_OPTIMIZE=-O0), only to keep them compiling; a benchmark built so
// stops before it times anything rather than print figures that compare nothing.

#include <cstdio>
#include <cstdlib>

namespace {

#ifndef __OPTIMIZE__
const bool kUnoptimisedBuildRefused = [] {
    std::fputs("Бенчмарк собран без оптимизации (DN_BENCH_OPTIMIZE), его замеры ничего не сравнивают.\n"
               "Соберите его заново: cmake -B build -DDN_BENCH_OPTIMIZE= && ninja -C build <бенчмарк>\n",
               stderr);
    std::exit(2);
    return true;
}();
#endif

}  // namespace
