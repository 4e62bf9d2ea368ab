# Host tests of the uninstall-info tool and its writer library: the verbs in-process, the
# built tool end to end on the documented example, and the manifest parser's fuzz target.
rz_host_test(rz_info_tool_tests LIBRARIES rz_info_tool SOURCES
  test_info_writer.cpp
  test_manifest.cpp
  test_info_check.cpp
  test_info_tool.cpp
  test_info_texts.cpp
)

add_test(NAME host.uninstall_info_cli
         COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/uninstall_info_cli.sh $<TARGET_FILE:uninstall-info>
                 ${CMAKE_CURRENT_BINARY_DIR}/uninstall-info-cli)

include(${PROJECT_SOURCE_DIR}/tests/fuzz/manifest.cmake)
