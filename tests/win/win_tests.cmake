# The Windows-side test programs. Included by the Windows builds, which compile them, and
# by the host build, which registers each as two ctests that run it under Wine: wine64.NAME
# with the PE32+ of build/win64 staged as reruzove.exe, wine32.NAME with the shipped PE32 of
# build/win32 (labels wine, and pe32plus or pe32). The test programs are those of
# build/win64 in both.
#   rz_win_test(NAME SOURCES files... [STAGE files of build/win64/tests/win] [TIMEOUT s]
#               [STARTS_PROGRAM] [LINKS LINK=TARGET...])
# LINKS: symbolic links that tests/wine/run.sh makes in the prefix before the run (LINK
# below C:\ with "/", TARGET relative to the link's folder).
# STARTS_PROGRAM: the test starts reruzove.exe, not only reads it. Where the kernel runs no
# 32-bit code the PE32 cannot start, and the PE32 run of such a test is reported skipped.

function(rz_win_test name)
  cmake_parse_arguments(T "STARTS_PROGRAM" "TIMEOUT" "SOURCES;STAGE;LINKS" ${ARGN})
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
    foreach(l ${T_LINKS})
      list(APPEND stage --link ${l})
    endforeach()
    foreach(kind wine64 wine32)
      set(probe)
      if(kind STREQUAL wine64)
        set(program ${RZ_WIN64_DIR}/reruzove.exe)
        set(label pe32plus)
      else()
        set(program ${RZ_WIN32_DIR}/reruzove.exe)
        set(label pe32)
        if(T_STARTS_PROGRAM)
          set(probe --probe32 ${RZ_PROBE32})
        endif()
      endif()
      add_test(NAME ${kind}.${name}
               COMMAND ${PROJECT_SOURCE_DIR}/tests/wine/run.sh ${RZ_WINE_TEMPLATE} ${T_TIMEOUT}
                       --kind ${label} ${probe} --stage ${program}
                       --stage ${RZ_WIN64_DIR}/tests/win/spawn.exe ${stage}
                       ${RZ_WIN64_DIR}/tests/win/${name}.exe)
      set_tests_properties(${kind}.${name} PROPERTIES FIXTURES_REQUIRED wine
                           TIMEOUT ${T_TIMEOUT} LABELS "wine;${label}" SKIP_RETURN_CODE 77)
    endforeach()
  endif()
endfunction()

rz_win_test(win_entry_tests SOURCES test_entry.cpp STARTS_PROGRAM)
rz_win_test(win_removal_tests SOURCES test_removal.cpp STARTS_PROGRAM
            LINKS rzlink/app/data=../victim rzlink/app/linked.txt=../victim/target.txt)
rz_win_test(win_relaunch_tests SOURCES test_relaunch.cpp STARTS_PROGRAM)
rz_win_test(win_dll_search_tests SOURCES test_dll_search.cpp STAGE planted.dll)
rz_win_test(win_dialog_tests SOURCES test_dialog.cpp test_dialog.rc test_thread_wait.cpp
            test_worker_start.cpp)
rz_win_test(win_resource_tests SOURCES test_resources.cpp)
rz_win_test(win_notify_tests SOURCES test_notify.cpp)
rz_win_test(win_unicode_tests SOURCES test_unicode.cpp STARTS_PROGRAM)
rz_win_test(win_unattended_tests SOURCES test_unattended.cpp STARTS_PROGRAM
            LINKS rzlog/link.log=victim.txt rzlog/folder=elsewhere)
