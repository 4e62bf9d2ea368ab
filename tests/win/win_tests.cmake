# The Windows-side test programs. Included by the Windows builds, which compile them, and
# by the host build, which registers each as a ctest that runs it under wine64.
#   rz_win_test(NAME SOURCES files... [STAGE files of build/win64/tests/win] [TIMEOUT s])

function(rz_win_test name)
  cmake_parse_arguments(T "" "TIMEOUT" "SOURCES;STAGE" ${ARGN})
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
    set(stage)
    foreach(f ${T_STAGE})
      list(APPEND stage --stage ${RZ_WIN64_DIR}/tests/win/${f})
    endforeach()
    add_test(NAME wine.${name}
             COMMAND ${PROJECT_SOURCE_DIR}/tests/wine/run.sh ${RZ_WINE_TEMPLATE} ${T_TIMEOUT}
                     --stage ${RZ_WIN64_DIR}/reruzove.exe
                     --stage ${RZ_WIN64_DIR}/tests/win/spawn.exe ${stage}
                     ${RZ_WIN64_DIR}/tests/win/${name}.exe)
    set_tests_properties(wine.${name} PROPERTIES FIXTURES_REQUIRED wine
                         TIMEOUT ${T_TIMEOUT} LABELS wine)
  endif()
endfunction()

rz_win_test(win_entry_tests SOURCES test_entry.cpp)
rz_win_test(win_removal_tests SOURCES test_removal.cpp)
rz_win_test(win_relaunch_tests SOURCES test_relaunch.cpp)
rz_win_test(win_dll_search_tests SOURCES test_dll_search.cpp STAGE planted.dll)
rz_win_test(win_dialog_tests SOURCES test_dialog.cpp test_dialog.rc test_thread_wait.cpp)
rz_win_test(win_resource_tests SOURCES test_resources.cpp)
rz_win_test(win_notify_tests SOURCES test_notify.cpp)
rz_win_test(win_unattended_tests SOURCES test_unattended.cpp)
