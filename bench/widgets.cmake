# The option grid and the vector preview windows: painting and picking (offscreen Qt).
if(TARGET vexa_ui)
  add_executable(bench_widgets ${CMAKE_CURRENT_LIST_DIR}/bench_widgets.cpp)
  target_link_libraries(bench_widgets PRIVATE vexa_ui vexa_warnings)
  vexa_qt_target(bench_widgets)
endif()
