# The plot job: loading and flattening many glyph paths (time and peak memory).
if(TARGET vexa_host)
  add_executable(bench_job ${CMAKE_CURRENT_LIST_DIR}/bench_job.cpp)
  target_link_libraries(bench_job PRIVATE vexa_host vexa_warnings)
  if(TARGET vexa_messages)
    target_link_libraries(bench_job PRIVATE vexa_messages)
  endif()
endif()
