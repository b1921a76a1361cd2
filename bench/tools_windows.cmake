# The time and cost window, the weeding window and the launcher panel (time to a shown result),
# and the weeding and time and cost commands on a generated document.
if(TARGET vexa_tools_ui AND TARGET vexa_entry_ui AND TARGET vexa_svghost)
  add_executable(bench_tool_windows ${CMAKE_CURRENT_LIST_DIR}/bench_tool_windows.cpp)
  target_include_directories(bench_tool_windows PRIVATE ${PROJECT_SOURCE_DIR})
  target_link_libraries(bench_tool_windows PRIVATE vexa_tools_ui vexa_entry_ui vexa_svghost vexa_warnings)
  vexa_qt_target(bench_tool_windows)
endif()
