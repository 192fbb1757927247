# Run by CTest when it starts (a test directory's TEST_INCLUDE_FILES): lists the suites of one
# GoogleTest program and registers a test per suite, which runs the suite's tests in one process.
# The fixtures of a suite build their configuration once (SetUpTestSuite and the programs' shared
# configurations), so a suite of ten tests builds one database instead of ten.
#   dn_suite_tests(EXE <program> NAME <program name> PREFIX <text> TIMEOUT <s> ENV <VAR=value...>
#                  [SKIP <suite...>])
# SKIP names suites, as the program lists them ("Storages/ProcessingProcesses"), or single tests of
# a suite ("R2017RepForm/0.SomeTest"), left out of this registration (what a second locale's run
# has nothing to check in).
function(dn_suite_tests)
  cmake_parse_arguments(A "" "EXE;NAME;PREFIX;TIMEOUT" "ENV;SKIP" ${ARGN})
  if(NOT EXISTS "${A_EXE}")
    add_test("${A_PREFIX}${A_NAME}:NOT_BUILT" "${A_EXE}")
    return()
  endif()
  execute_process(COMMAND "${DN_CMAKE_COMMAND}" -E env ${A_ENV} "${A_EXE}" --gtest_list_tests
                  OUTPUT_VARIABLE listed ERROR_VARIABLE errors RESULT_VARIABLE rc TIMEOUT 60)
  if(NOT rc EQUAL 0)
    # The program that cannot list its tests is one failing test that shows why.
    add_test("${A_PREFIX}${A_NAME}:LIST_FAILED" "${A_EXE}" --gtest_list_tests)
    set_tests_properties("${A_PREFIX}${A_NAME}:LIST_FAILED" PROPERTIES ENVIRONMENT "${A_ENV}")
    return()
  endif()
  string(REPLACE ";" "\\;" listed "${listed}")
  string(REPLACE "\n" ";" lines "${listed}")
  foreach(line IN LISTS lines)
    # A suite line starts at the margin and ends its name with a dot ("Posting/0.  # TypeParam …").
    if(line MATCHES "^([^ #][^ ]*)\\.( .*)?$")
      set(suite "${CMAKE_MATCH_1}")
      # (list(FIND): CTest reads this file under the old policies, without if(IN_LIST))
      list(FIND A_SKIP "${suite}" skipped)
      if(suite MATCHES "^DISABLED_" OR NOT skipped EQUAL -1)
        continue()
      endif()
      set(filter "${suite}.*")
      set(negative "")
      foreach(skip IN LISTS A_SKIP)
        string(FIND "${skip}" "${suite}." at)
        if(at EQUAL 0)
          list(APPEND negative "${skip}")
        endif()
      endforeach()
      if(negative)
        list(JOIN negative ":" negative)
        string(APPEND filter "-${negative}")
      endif()
      set(test "${A_PREFIX}${A_NAME}:${suite}")
      add_test("${test}" "${A_EXE}" "--gtest_filter=${filter}")
      set_tests_properties("${test}" PROPERTIES ENVIRONMENT "${A_ENV}" TIMEOUT "${A_TIMEOUT}")
    endif()
  endforeach()
endfunction()
