# The time and cost estimate: plotter and laser model over many glyph paths (time, peak memory).
if(TARGET vexa_tools)
  add_executable(bench_estimate ${CMAKE_CURRENT_LIST_DIR}/bench_estimate.cpp)
  target_link_libraries(bench_estimate PRIVATE vexa_tools vexa_warnings)
  if(TARGET vexa_svghost)
    target_link_libraries(bench_estimate PRIVATE vexa_svghost)
    target_compile_definitions(bench_estimate PRIVATE VEXA_HAVE_SVGHOST=1)
  endif()
endif()
