# Host tests of the uninstall-info tool and its writer library: the verbs in-process, the
# built tool end to end on the documented example, and the manifest parser's fuzz target.
add_executable(rz_info_tool_tests
  test_info_writer.cpp
  test_manifest.cpp
  test_info_check.cpp
  test_info_tool.cpp
)
target_link_libraries(rz_info_tool_tests PRIVATE rz_info_tool gtest gtest_main)
target_compile_options(rz_info_tool_tests PRIVATE ${RZ_WARNINGS})
gtest_discover_tests(rz_info_tool_tests TEST_PREFIX host.)

add_test(NAME host.uninstall_info_cli
         COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/uninstall_info_cli.sh $<TARGET_FILE:uninstall-info>
                 ${CMAKE_CURRENT_BINARY_DIR}/uninstall-info-cli)

include(${PROJECT_SOURCE_DIR}/tests/fuzz/manifest.cmake)
