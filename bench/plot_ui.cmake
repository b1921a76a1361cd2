# The plot window on a large lettering job: opening, preview redraws, a drag frame, the knife way
# and Print/Cut from the window beside the same run without it (offscreen platform).
if(TARGET vexa_plot_ui AND TARGET vexa_svghost)
  add_executable(bench_plot_ui ${CMAKE_CURRENT_LIST_DIR}/bench_plot_ui.cpp)
  target_include_directories(bench_plot_ui PRIVATE ${PROJECT_SOURCE_DIR})
  target_link_libraries(bench_plot_ui PRIVATE vexa_plot_ui vexa_svghost vexa_warnings)
  vexa_qt_target(bench_plot_ui)
endif()
