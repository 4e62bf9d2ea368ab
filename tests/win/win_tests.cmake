# The Windows-side test programs. Included by the Windows builds, which compile them, and
# by the host build, which registers each as a ctest that runs it under wine64.
#   rz_win_test(NAME SOURCES... [STAGE files beside reruzove.exe] [TIMEOUT s])

function(rz_win_test name)
  cmake_parse_arguments(T "" "TIMEOUT" "SOURCES" ${ARGN})
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 300)
  endif()
  if(WIN32)
    add_executable(${name} ${T_SOURCES})
    target_link_libraries(${name} PRIVATE rz_testkit rz_win gtest gtest_main)
    target_compile_options(${name} PRIVATE ${RZ_WARNINGS})
    target_link_options(${name} PRIVATE -static)
    add_dependencies(rz_win_tests ${name})
  else()
    add_test(NAME wine.${name}
             COMMAND ${PROJECT_SOURCE_DIR}/tests/wine/run.sh ${RZ_WINE_TEMPLATE} ${T_TIMEOUT}
                     --stage ${RZ_WIN64_DIR}/reruzove.exe
                     ${RZ_WIN64_DIR}/tests/win/${name}.exe)
    set_tests_properties(wine.${name} PROPERTIES FIXTURES_REQUIRED wine
                         TIMEOUT ${T_TIMEOUT} LABELS wine)
  endif()
endfunction()

rz_win_test(win_entry_tests SOURCES test_entry.cpp)
