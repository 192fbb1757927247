# The test fixtures that many test programs and benchmarks share. Listed as a source of every
# program that uses it, such a fixture was compiled once per program (tDocumentsHost.cpp some fifty
# times), which cost a cold build minutes. Each is compiled once here, as an object library, and
# dn_share_fixtures() — run after the tests and benchmarks are added — takes the fixture's source
# out of every program that lists it and links the library's objects in its place. The program gets
# the same objects as before (static initialisers included); CMake lists need not change.

# dn_add_fixture(<name> SOURCE <file> DEPS <targets...>)
function(dn_fixture_object_library name source)
  add_library(${name} OBJECT ${source})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src ${PROJECT_SOURCE_DIR}/tests
                             ${PROJECT_SOURCE_DIR}/tests/engine/documents ${PROJECT_SOURCE_DIR}/tests/docforms/entries)
  target_link_libraries(${name} PUBLIC ${ARGN} GTest::gtest Qt6::Widgets)
  target_compile_definitions(${name} PRIVATE DN_SOURCE_DIR="${PROJECT_SOURCE_DIR}" DN_BINARY_DIR="${PROJECT_BINARY_DIR}")
  set_target_properties(${name} PROPERTIES UNITY_BUILD OFF)
endfunction()

function(dn_add_fixture name)
  cmake_parse_arguments(A "" "SOURCE" "DEPS" ${ARGN})
  dn_fixture_object_library(${name} ${A_SOURCE} ${A_DEPS})
  if(TARGET dn_test_pch)
    target_precompile_headers(${name} REUSE_FROM dn_test_pch)
    target_compile_options(${name} PRIVATE ${DN_TEST_OPTIMIZE})
  endif()
  # The benchmarks take the fixture compiled as their own sources are. The product's libraries call
  # out-of-line copies of inline templates (std::variant's, QString's), and the linker keeps the
  # first copy it meets: the fixture's, whose objects come before the libraries. Unoptimised, those
  # copies would slow the product inside a benchmark below what the programs run.
  set(bench ${name})
  if(DN_BENCH AND TARGET dn_test_pch AND NOT "${DN_TEST_OPTIMIZE}" STREQUAL "${DN_BENCH_OPTIMIZE}")
    set(bench ${name}_bench)
    dn_fixture_object_library(${bench} ${A_SOURCE} ${A_DEPS})
    set_target_properties(${bench} PROPERTIES EXCLUDE_FROM_ALL TRUE)
    if(DN_BENCH_OPTIMIZE)
      target_compile_options(${bench} PRIVATE ${DN_BENCH_OPTIMIZE})
    endif()
  endif()
  set_property(GLOBAL APPEND PROPERTY DN_SHARED_FIXTURES "${A_SOURCE}=${name}=${bench}")
endfunction()

function(dn_fixture_libraries)
  if(NOT TARGET GTest::gtest)
    return()
  endif()
  set(t ${PROJECT_SOURCE_DIR}/tests)
  dn_add_fixture(dn_fixture_documents_host SOURCE ${t}/engine/documents/tDocumentsHost.cpp
                 DEPS service_maintenance shell core platform_dbase platform_firebird)
  dn_add_fixture(dn_fixture_documents SOURCE ${t}/engine/documents/tDocumentFixture.cpp
                 DEPS engine_documents service_maintenance shell core)
  dn_add_fixture(dn_fixture_posting SOURCE ${t}/engine/documents/tPostingFixture.cpp
                 DEPS engine_documents engine_accounting totalstool)
  dn_add_fixture(dn_fixture_console SOURCE ${t}/shell/console/tConsoleFixture.cpp DEPS shell core)
  dn_add_fixture(dn_fixture_services SOURCE ${t}/shell/console_services/tServicesFixture.cpp
                 DEPS shell core platform_dbase platform_firebird)
  dn_add_fixture(dn_fixture_forms_posting SOURCE ${t}/docforms/entries/tFormsPosting.cpp
                 DEPS docforms_entries docforms_goods docforms_cash docforms_base windows_journals reports_printforms
                      reports_workbook platform_sheetview platform_xls engine_documents engine_accounting)
  dn_add_fixture(dn_fixture_print SOURCE ${t}/reports/printforms/tPrintFixture.cpp
                 DEPS reports_printforms reports_workbook platform_sheetview platform_xls engine_documents engine_accounting)
  dn_add_fixture(dn_fixture_report SOURCE ${t}/reports/fill/tReportFixture.cpp
                 DEPS reports_fill reports_workbook totalstool shell)
endfunction()

# dn_benchmarks_target(): the benchmarks stay out of the default build; the target `benchmarks`
# builds every one of them.
function(dn_benchmarks_target)
  dn_targets_below(${PROJECT_SOURCE_DIR}/bench targets)
  set(programs)
  foreach(target ${targets})
    set_target_properties(${target} PROPERTIES EXCLUDE_FROM_ALL TRUE)
    get_target_property(type ${target} TYPE)
    if(type STREQUAL "EXECUTABLE")
      list(APPEND programs ${target})
    endif()
  endforeach()
  add_custom_target(benchmarks DEPENDS ${programs})
endfunction()

# Every target below `dir`, recursively.
function(dn_targets_below dir out)
  get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(sub ${subdirs})
    dn_targets_below(${sub} more)
    list(APPEND targets ${more})
  endforeach()
  set(${out} ${targets} PARENT_SCOPE)
endfunction()

function(dn_share_fixtures)
  get_property(fixtures GLOBAL PROPERTY DN_SHARED_FIXTURES)
  if(NOT fixtures)
    return()
  endif()
  # The folders added: a folder CMake never added cannot be asked for its targets.
  set(folders)
  if(DN_TESTS)
    list(APPEND folders ${PROJECT_SOURCE_DIR}/tests)
  endif()
  if(DN_BENCH AND EXISTS ${PROJECT_SOURCE_DIR}/bench/CMakeLists.txt)
    list(APPEND folders ${PROJECT_SOURCE_DIR}/bench)
  endif()
  set(targets)
  set(benchmarks)
  foreach(dir ${folders})
    dn_targets_below(${dir} below)
    list(APPEND targets ${below})
    if(dir STREQUAL "${PROJECT_SOURCE_DIR}/bench")
      list(APPEND benchmarks ${below})
    endif()
  endforeach()
  foreach(target ${targets})
    get_target_property(type ${target} TYPE)
    if(NOT type STREQUAL "EXECUTABLE")
      continue()
    endif()
    get_target_property(sources ${target} SOURCES)
    get_target_property(dir ${target} SOURCE_DIR)
    set(kept)
    set(libraries)
    foreach(source ${sources})
      get_filename_component(path ${source} ABSOLUTE BASE_DIR ${dir})
      set(shared)
      foreach(pair ${fixtures})
        string(REPLACE "=" ";" pair ${pair})
        list(GET pair 0 file)
        list(GET pair 1 library)
        if(target IN_LIST benchmarks)
          list(GET pair 2 library)
        endif()
        if(path STREQUAL file)
          set(shared ${library})
        endif()
      endforeach()
      if(shared)
        list(APPEND libraries ${shared})
      else()
        list(APPEND kept ${source})
      endif()
    endforeach()
    if(libraries)
      set_property(TARGET ${target} PROPERTY SOURCES ${kept})
      target_link_libraries(${target} PRIVATE ${libraries})
    endif()
  endforeach()
endfunction()
