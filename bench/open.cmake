# The vexa open window on a 10 000-glyph sign: the document read and drawn, then zoomed and panned.
if(TARGET vexa_open_ui)
  add_executable(bench_open ${CMAKE_CURRENT_LIST_DIR}/bench_open.cpp)
  target_include_directories(bench_open PRIVATE ${PROJECT_SOURCE_DIR})
  target_link_libraries(bench_open PRIVATE vexa_open_ui vexa_warnings)
  vexa_qt_target(bench_open)
endif()
