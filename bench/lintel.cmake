# Serial sender throughput on a pseudo-terminal pair (needs socat).
if(TARGET lintel_parts)
  add_executable(bench_lintel ${CMAKE_CURRENT_LIST_DIR}/LintelThroughput.cpp)
  target_link_libraries(bench_lintel PRIVATE lintel_parts vexa_warnings)
  vexa_qt_target(bench_lintel)
endif()
