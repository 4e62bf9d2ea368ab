# The Windows-side test programs. Included by the Windows builds, which compile them, and
# by the host build, which registers each as two ctests that run it under Wine: wine64.NAME
# with the PE32+ of build/win64 staged as reruzove.exe, wine32.NAME with the shipped PE32 of
# build/win32 (labels wine, and pe32plus or pe32). The test programs are those of
# build/win64 in both.
#   rz_win_test(NAME SOURCES files... [STAGE files of build/win64/tests/win] [TIMEOUT s]
#               [STARTS_PROGRAM] [LINKS LINK=TARGET...] [FOREIGN PATH...])
# LINKS: symbolic links that tests/wine/run.sh makes in the prefix before the run (LINK
# below C:\ with "/", TARGET relative to the link's folder). FOREIGN: files that it makes
# there, below C:\ with "/", holding "another account's file" and belonging to another
# account (make_foreign in tests/wine/wine-env.sh).
# STARTS_PROGRAM: the test starts reruzove.exe, not only reads it. Where the kernel runs no
# 32-bit code the PE32 cannot start under WoW64 here: the PE32 runs of all such tests then
# run in one boot of an emulated machine (tests/wine/emu-session.sh, the ctest
# wine32.emulated that they require), and each wine32.NAME reports its run there.
# RZ_PE32_EMULATE=1 in ctest's environment takes that path on any kernel.

# Where the emulated machine's session leaves its results; a suite's time bound there as a
# multiple of its own (programs run there 10 to 50 times slower than here, the removal
# suite 22 minutes against 37 seconds), and the bound of the whole boot, in seconds.
set(RZ_EMU_RESULTS ${CMAKE_BINARY_DIR}/wine32-emulated)
set(RZ_EMU_SLOWDOWN 10)
set(RZ_EMU_BOOT_BOUND 4800)

function(rz_win_test name)
  cmake_parse_arguments(T "STARTS_PROGRAM" "TIMEOUT;LOCALE" "SOURCES;STAGE;LINKS;FOREIGN" ${ARGN})
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 300)
  endif()
  if(WIN32)
    # Every test program runs elevated (elevated_test.rc); the tests start the program
    # unelevated only where they say so.
    add_executable(${name} ${T_SOURCES} ${CMAKE_CURRENT_SOURCE_DIR}/elevated_test.rc)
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
    foreach(f ${T_FOREIGN})
      list(APPEND stage --foreign ${f})
    endforeach()
    # The Unix locale of the run: its language is every process's display language.
    set(locale)
    if(T_LOCALE)
      set(locale --locale ${T_LOCALE})
    endif()
    foreach(kind wine64 wine32)
      set(probe)
      if(kind STREQUAL wine64)
        set(program ${RZ_WIN64_DIR}/reruzove.exe)
        set(label pe32plus)
      else()
        set(program ${RZ_WIN32_DIR}/reruzove.exe)
        set(label pe32)
        if(T_STARTS_PROGRAM)
          set(probe --probe32 ${RZ_PROBE32} --emulated ${RZ_EMU_RESULTS} ${name})
          math(EXPR bound "${T_TIMEOUT} * ${RZ_EMU_SLOWDOWN}")
          set_property(GLOBAL APPEND PROPERTY RZ_EMU_SUITES --suite ${name} ${bound}
                       --kind ${label} ${locale} --stage ${program}
                       --stage ${RZ_WIN64_DIR}/tests/win/spawn.exe ${stage}
                       ${RZ_WIN64_DIR}/tests/win/${name}.exe)
        endif()
      endif()
      add_test(NAME ${kind}.${name}
               COMMAND ${PROJECT_SOURCE_DIR}/tests/wine/run.sh ${RZ_WINE_TEMPLATE} ${T_TIMEOUT}
                       --kind ${label} ${locale} ${probe} --stage ${program}
                       --stage ${RZ_WIN64_DIR}/tests/win/spawn.exe ${stage}
                       ${RZ_WIN64_DIR}/tests/win/${name}.exe)
      set(fixtures wine)
      if(probe)
        list(APPEND fixtures wine32emu)
      endif()
      set_tests_properties(${kind}.${name} PROPERTIES FIXTURES_REQUIRED "${fixtures}"
                           TIMEOUT ${T_TIMEOUT} LABELS "wine;${label}" SKIP_RETURN_CODE 77)
    endforeach()
  endif()
endfunction()

rz_win_test(win_entry_tests SOURCES test_entry.cpp STARTS_PROGRAM)
rz_win_test(win_removal_tests SOURCES test_removal.cpp test_restart_safety.cpp test_key_links.cpp
            test_other_user.cpp test_dpi.cpp STARTS_PROGRAM
            LINKS rzlink/app/data=../victim rzlink/app/linked.txt=../victim/target.txt)
rz_win_test(win_relaunch_tests SOURCES test_launcher.cpp test_copy_restart.cpp STARTS_PROGRAM)
rz_win_test(win_elevation_tests SOURCES test_elevation.cpp STARTS_PROGRAM)
rz_win_test(win_dll_search_tests SOURCES test_dll_search.cpp STAGE planted.dll)
rz_win_test(win_item_action_tests SOURCES test_item_actions.cpp test_list_trust.cpp test_scoped_local.cpp
            test_stack_depth.cpp)
if(WIN32)
  target_compile_definitions(win_item_action_tests PRIVATE RZ_STACK_RESERVE=${RZ_STACK_RESERVE})
endif()
rz_win_test(win_startup_tests SOURCES test_startup.cpp STAGE guard_probe.exe guard_probe_no_random.exe)
rz_win_test(win_dialog_tests SOURCES test_dialog.cpp test_dialog.rc test_thread_wait.cpp
            test_worker_start.cpp test_dialog_rescale.cpp)
rz_win_test(win_resource_tests SOURCES test_resources.cpp test_art_bitmap.cpp)
rz_win_test(win_notify_tests SOURCES test_notify.cpp test_last_files.cpp)
rz_win_test(win_unicode_tests SOURCES test_unicode.cpp STARTS_PROGRAM)
rz_win_test(win_language_tests SOURCES test_languages.cpp STARTS_PROGRAM LOCALE fr_FR.UTF-8)
if(WIN32)
  target_link_libraries(win_language_tests PRIVATE rz_info_tool)
endif()
rz_win_test(win_unattended_tests SOURCES test_unattended.cpp test_path_rules.cpp test_user_places.cpp
            test_list_trust_runs.cpp
            STARTS_PROGRAM STAGE shell_handler.dll shell_handler32.dll
            LINKS rzlog/link.log=victim.txt rzlog/folder=elsewhere FOREIGN rzlog/foreign.log)

# The emulated machine's one boot for the PE32 runs above, where they need it; on a kernel
# that runs 32-bit code it only notes that they run here, and passes at once. Its first run on a machine also makes
# the machine's kit (tests/wine/emu-kit.sh: a kernel download and minutes of wineboot).
if(NOT WIN32)
  get_property(suites GLOBAL PROPERTY RZ_EMU_SUITES)
  math(EXPR whole "${RZ_EMU_BOOT_BOUND} + 1800")
  add_test(NAME wine32.emulated
           COMMAND ${PROJECT_SOURCE_DIR}/tests/wine/emu-session.sh ${RZ_EMU_RESULTS} ${RZ_PROBE32}
                   ${RZ_EMU_BOOT_BOUND} ${suites})
  set_tests_properties(wine32.emulated PROPERTIES FIXTURES_SETUP wine32emu TIMEOUT ${whole}
                       LABELS "wine;pe32" SKIP_RETURN_CODE 77)
endif()
