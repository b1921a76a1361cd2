# The geometry model: approximation of many shapes, nesting depth over many paths and
# intersections of two long paths (wall time and peak memory).
if(TARGET vexa_geometry)
  add_executable(bench_geometry ${CMAKE_CURRENT_LIST_DIR}/bench_geometry.cpp)
  target_link_libraries(bench_geometry PRIVATE vexa_geometry vexa_warnings)
endif()
