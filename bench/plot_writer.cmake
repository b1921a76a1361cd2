# The HPGL writer: placement and writing of many glyph paths (time and peak memory).
if(TARGET vexa_plot)
  add_executable(bench_plot_writer ${CMAKE_CURRENT_LIST_DIR}/bench_plot_writer.cpp)
  target_link_libraries(bench_plot_writer PRIVATE vexa_plot vexa_warnings)
endif()
