# Weeding lines and boxes over many glyph paths (time, peak memory).
if(TARGET vexa_tools)
  add_executable(bench_weed ${CMAKE_CURRENT_LIST_DIR}/bench_weed.cpp)
  target_link_libraries(bench_weed PRIVATE vexa_tools vexa_warnings)
  if(TARGET vexa_svghost)
    target_link_libraries(bench_weed PRIVATE vexa_svghost)
    target_compile_definitions(bench_weed PRIVATE VEXA_HAVE_SVGHOST=1)
  endif()
endif()
