# libFuzzer target for the uninstall-info manifest parser (host build, clang only). The
# parser and the code it feeds are compiled into the target itself, so that their
# branches guide the fuzzer; the ctest runs it for 20 s on a copy of the seed corpus.
if(CMAKE_CXX_COMPILER_ID MATCHES "Clang")
  set(RZ_TOOL_DIR ${PROJECT_SOURCE_DIR}/tools/uninstall-info)
  add_executable(fuzz_manifest
    ${PROJECT_SOURCE_DIR}/tests/fuzz/fuzz_manifest.cpp
    ${RZ_TOOL_DIR}/manifest.cpp
    ${RZ_TOOL_DIR}/display_text.cpp
    ${RZ_TOOL_DIR}/info_dump.cpp
    ${RZ_TOOL_DIR}/info_check.cpp
    ${RZ_TOOL_DIR}/removal_order.cpp
    ${RZ_TOOL_DIR}/uninstall_info_writer.cpp
    ${RZ_TOOL_DIR}/text_table.cpp
    ${RZ_TOOL_DIR}/translations.cpp
  )
  target_include_directories(fuzz_manifest PRIVATE ${PROJECT_SOURCE_DIR})
  target_compile_options(fuzz_manifest PRIVATE -fsanitize=fuzzer,address,undefined ${RZ_WARNINGS})
  target_link_options(fuzz_manifest PRIVATE -fsanitize=fuzzer,address,undefined)
  target_link_libraries(fuzz_manifest PRIVATE rz_core)

  add_test(NAME fuzz.manifest
           COMMAND ${CMAKE_COMMAND} -DFUZZER=$<TARGET_FILE:fuzz_manifest>
                   -DCORPUS=${PROJECT_SOURCE_DIR}/tests/fuzz/manifest-corpus
                   -DWORK=${CMAKE_CURRENT_BINARY_DIR}/manifest-corpus -DSECONDS=20
                   -P ${PROJECT_SOURCE_DIR}/tests/fuzz/run_fuzzer.cmake)
  set_tests_properties(fuzz.manifest PROPERTIES TIMEOUT 120 LABELS fuzz)
endif()
