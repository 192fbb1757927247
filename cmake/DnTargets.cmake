# Helpers shared by every folder of the tree.

set(DN_PCH_QT <QtCore/QString> <QtCore/QStringList> <QtCore/QVariant> <QtCore/QDate>
              <QtCore/QDateTime> <QtCore/QHash> <QtCore/QMap> <QtCore/QFile>)
set(DN_PCH_STD <vector> <string> <memory> <functional> <algorithm> <map> <unordered_map>)

# The precompiled headers, each compiled once by a target of its own and reused: one by every
# library, one by every test program (a header of their own per target cost a cold build a fifth of
# its time). The compiler takes a precompiled header only where every macro defined when it was
# compiled is defined alike, so these targets define no more than every user does: Qt Core's and
# GoogleTest's macros, and the version for the libraries.
function(dn_pch_targets)
  if(TARGET dn_pch)
    return()
  endif()
  add_library(dn_pch STATIC ${PROJECT_SOURCE_DIR}/cmake/dn_pch.cpp)
  target_link_libraries(dn_pch PRIVATE Qt6::Core)
  target_precompile_headers(dn_pch PRIVATE ${DN_PCH_STD} ${DN_PCH_QT})
  target_compile_definitions(dn_pch PRIVATE DN_VERSION="${PROJECT_VERSION}")
  set_target_properties(dn_pch PROPERTIES UNITY_BUILD OFF)
  if(DN_TESTS)
    add_library(dn_test_pch STATIC ${PROJECT_SOURCE_DIR}/cmake/dn_pch.cpp)
    target_link_libraries(dn_test_pch PRIVATE Qt6::Core GTest::gtest)
    target_precompile_headers(dn_test_pch PRIVATE <gtest/gtest.h> ${DN_PCH_STD} ${DN_PCH_QT})
    target_compile_options(dn_test_pch PRIVATE ${DN_TEST_OPTIMIZE})
    set_target_properties(dn_test_pch PROPERTIES UNITY_BUILD OFF)
  endif()
endfunction()

# dn_add_library(<name> DIR <folder> [DEPS <targets...>])
# A static library of every .cpp below DIR (recursively); headers are included as
# "group/folder/unit.h" relative to src/.
function(dn_add_library name)
  cmake_parse_arguments(A "" "DIR" "DEPS" ${ARGN})
  if(NOT A_DIR)
    set(A_DIR ${CMAKE_CURRENT_SOURCE_DIR})
  endif()
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${A_DIR}/*.cpp ${A_DIR}/*.h ${A_DIR}/*.qrc)
  list(FILTER srcs EXCLUDE REGEX "/CMakeFiles/")
  set(cpps ${srcs})
  list(FILTER cpps INCLUDE REGEX "\\.cpp$")
  if(NOT cpps)
    # Nothing built here yet: an interface target keeps the layering visible.
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(${name} INTERFACE ${A_DEPS})
    return()
  endif()
  add_library(${name} STATIC ${srcs})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(${name} PUBLIC ${A_DEPS})
  dn_pch_targets()
  target_precompile_headers(${name} REUSE_FROM dn_pch)
  target_compile_definitions(${name} PUBLIC
                             DN_VERSION="${PROJECT_VERSION}")
endfunction()

# dn_add_test(<name> DIR <folder> DEPS <targets...> [BOTH_LOCALES [ONE_LOCALE <suite...>]] [TIMEOUT s])
# One GoogleTest program of every .cpp below DIR. Each suite runs as one CTest test with the
# offscreen Qt platform; with BOTH_LOCALES every suite is registered twice, once under LANG=C and
# once under LANG=ru_RU.UTF-8, since results must not depend on the process locale. ONE_LOCALE
# names suites (as the program lists them, "Storages/ProcessingProcesses") or single tests
# ("R2017RepForm/0.SomeTest") that run under LANG=C only: heavy suites whose outcome no locale can change (processes killed or racing, files
# copied), whose locale-dependent paths the program's other suites already run in both. TIMEOUT
# is a suite's.
function(dn_add_test name)
  cmake_parse_arguments(A "BOTH_LOCALES" "DIR;TIMEOUT" "DEPS;ONE_LOCALE" ${ARGN})
  if(NOT A_TIMEOUT)
    set(A_TIMEOUT 1200)
  endif()
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${A_DIR}/*.cpp ${A_DIR}/*.h)
  set(cpps ${srcs})
  list(FILTER cpps INCLUDE REGEX "\\.cpp$")
  if(NOT cpps)
    return()
  endif()
  add_executable(${name} ${srcs})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/src ${PROJECT_SOURCE_DIR}/tests)
  target_link_libraries(${name} PRIVATE ${A_DEPS} GTest::gtest GTest::gmock dn_test_main)
  dn_pch_targets()
  target_precompile_headers(${name} REUSE_FROM dn_test_pch)
  target_compile_options(${name} PRIVATE ${DN_TEST_OPTIMIZE})
  target_compile_definitions(${name} PRIVATE DN_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
                             DN_BINARY_DIR="${PROJECT_BINARY_DIR}")
  # A unity batch includes the test sources, so GCC takes the fixtures of a source's anonymous
  # namespace for a header's and warns about every test derived from them.
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    target_compile_options(${name} PRIVATE -Wno-subobject-linkage)
  endif()
  # A test per suite (see DnSuiteTests.cmake), listed when CTest starts.
  set(exe "${CMAKE_RUNTIME_OUTPUT_DIRECTORY}/${name}")
  set(include_file "${CMAKE_CURRENT_BINARY_DIR}/${name}_suites.cmake")
  # CTest knows no CMAKE_COMMAND of its own: the listing runs the program through this one.
  set(content "set(DN_CMAKE_COMMAND \"${CMAKE_COMMAND}\")\n")
  string(APPEND content "include(\"${PROJECT_SOURCE_DIR}/cmake/DnSuiteTests.cmake\")\n")
  string(APPEND content "dn_suite_tests(EXE \"${exe}\" NAME ${name} PREFIX \"\" TIMEOUT ${A_TIMEOUT} "
         "ENV QT_QPA_PLATFORM=offscreen LANG=C LC_ALL=C)\n")
  if(A_BOTH_LOCALES)
    string(APPEND content "dn_suite_tests(EXE \"${exe}\" NAME ${name} PREFIX \"ru:\" TIMEOUT ${A_TIMEOUT} "
           "ENV QT_QPA_PLATFORM=offscreen LANG=ru_RU.UTF-8 LC_ALL=ru_RU.UTF-8")
    if(A_ONE_LOCALE)
      list(JOIN A_ONE_LOCALE " " skipped)
      string(APPEND content " SKIP ${skipped}")
    endif()
    string(APPEND content ")\n")
  endif()
  file(WRITE "${include_file}" "${content}")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${include_file}")
endfunction()

# dn_add_bench(<name> SOURCES <files...> DEPS <targets...>)
# With DN_BENCH_OPTIMIZE set, the benchmarks' own sources take that optimisation; a benchmark built
# without optimisation refuses to run (bench/uBenchBuild.cpp).
function(dn_add_bench name)
  cmake_parse_arguments(A "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${A_SOURCES} ${PROJECT_SOURCE_DIR}/bench/uBenchBuild.cpp)
  target_link_libraries(${name} PRIVATE ${A_DEPS} benchmark::benchmark)
  dn_bench_compile(${name})
endfunction()

# How a benchmark's own sources compile: with DN_BENCH_OPTIMIZE, and with the precompiled header of
# the code compiled alike: the test programs' where the two optimisations agree (the test command's
# -O0), the libraries' where the benchmarks are optimised as released. Benchmarks include the
# product by its path below src/, their shared headers and the test fixtures they reuse by their
# paths below bench/ and tests/.
function(dn_bench_compile target)
  if(DN_BENCH_OPTIMIZE)
    target_compile_options(${target} PRIVATE ${DN_BENCH_OPTIMIZE})
  endif()
  target_include_directories(${target} PRIVATE ${PROJECT_SOURCE_DIR}/src ${PROJECT_SOURCE_DIR} ${PROJECT_SOURCE_DIR}/bench
                             ${PROJECT_SOURCE_DIR}/tests)
  dn_pch_targets()
  if(TARGET dn_test_pch AND "${DN_BENCH_OPTIMIZE}" STREQUAL "${DN_TEST_OPTIMIZE}")
    # (with GoogleTest's macros, which that header was compiled with, where the benchmark does not
    # take them from a fixture of its own)
    target_precompile_headers(${target} REUSE_FROM dn_test_pch)
    target_compile_options(${target} PRIVATE $<TARGET_PROPERTY:GTest::gtest,INTERFACE_COMPILE_OPTIONS>)
  elseif(NOT DN_BENCH_OPTIMIZE)
    target_precompile_headers(${target} REUSE_FROM dn_pch)
  endif()
endfunction()

# dn_bench_unit(<name> SOURCE <file> [DEPS <targets...>])
# A unit of bench/ that many benchmarks list (the ratio reporter, the build check, the posted book),
# compiled once as an object library as the benchmarks are: dn_share_fixtures() links its objects
# into every benchmark that lists the file, in place of a copy compiled into each.
function(dn_bench_unit name)
  cmake_parse_arguments(A "" "SOURCE" "DEPS" ${ARGN})
  add_library(${name} OBJECT ${A_SOURCE})
  target_link_libraries(${name} PRIVATE ${A_DEPS} Qt6::Core)
  target_compile_definitions(${name} PRIVATE DN_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
  set_target_properties(${name} PROPERTIES UNITY_BUILD OFF)
  dn_bench_compile(${name})
  set_property(GLOBAL APPEND PROPERTY DN_SHARED_FIXTURES "${A_SOURCE}=${name}=${name}")
endfunction()

# dn_add_leaves(): adds every subfolder of the current folder that has a CMakeLists.txt (the leaf
# libraries and programs of a group), in name order.
function(dn_add_leaves)
  file(GLOB children RELATIVE ${CMAKE_CURRENT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR}/*)
  list(SORT children)
  foreach(child ${children})
    if(EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${child}/CMakeLists.txt)
      add_subdirectory(${child})
    endif()
  endforeach()
endfunction()

# dn_automoc_where_needed(): moc runs only for the targets with a class it has to read. Every target
# of the tree is built with AUTOMOC, and a target without one still got its moc step and an empty
# mocs_compilation.cpp compiled with the precompiled header, for three in four targets. A target
# keeps AUTOMOC (and AUTOUIC) when one of its sources, or the header beside a source of the same
# name (which AUTOMOC also reads), declares a meta-object class or includes a moc or uic output.
# The sources are read when CMake configures: the first Q_OBJECT of a target that had none takes a
# new `cmake` run (an edited file does not start one), or the link misses the class's vtable.
function(dn_automoc_where_needed)
  dn_targets_below(${PROJECT_SOURCE_DIR} targets)
  foreach(target ${targets})
    get_target_property(automoc ${target} AUTOMOC)
    get_target_property(autouic ${target} AUTOUIC)
    if(automoc OR autouic)
      dn_moc_has_work(${target} needed)
      if(NOT needed)
        set_target_properties(${target} PROPERTIES AUTOMOC OFF AUTOUIC OFF)
      endif()
    endif()
  endforeach()
endfunction()

# Sets `out` ON when moc or uic has something to read in the target's sources (see above).
function(dn_moc_has_work target out)
  set(pattern "Q_(OBJECT|GADGET|GADGET_EXPORT|NAMESPACE|NAMESPACE_EXPORT|PLUGIN_METADATA)|#[ \t]*include[ \t]*[\"<]([^\">]*[.]moc|moc_[^\">]*|ui_[^\">]*)[\">]")
  get_target_property(base_dir ${target} SOURCE_DIR)
  get_target_property(listed ${target} SOURCES)
  set(${out} OFF PARENT_SCOPE)
  foreach(item ${listed})
    if(item MATCHES "^\\$<")
      # A generator expression (an object library's objects): nothing of it for moc to read.
      continue()
    endif()
    get_filename_component(file ${item} ABSOLUTE BASE_DIR ${base_dir})
    set(read ${file})
    if(file MATCHES "[.](cpp|cc|cxx|c[+][+])$")
      string(REGEX REPLACE "[.][^.]+$" "" stem ${file})
      foreach(ext h hh hpp hxx h++)
        list(APPEND read ${stem}.${ext})
      endforeach()
    elseif(file MATCHES "[.]qrc$")
      continue()
    endif()
    list(GET read 0 first)
    if(NOT EXISTS ${first})
      # A source made at build time: moc may have something to read in it.
      set(${out} ON PARENT_SCOPE)
      return()
    endif()
    foreach(f ${read})
      if(EXISTS ${f})
        file(STRINGS ${f} hits REGEX "${pattern}" LIMIT_COUNT 1)
        if(hits)
          set(${out} ON PARENT_SCOPE)
          return()
        endif()
      endif()
    endforeach()
  endforeach()
endfunction()
