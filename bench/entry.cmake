# The interactive start: vexa --command's document, library and first window on a 10 000-glyph
# document, hosted in process as vexa hosts it, beside the bare start of the vexa program; and
# control-state memory of a window with 200 controls.
if(TARGET vexaplot AND TARGET vexa_app)
  add_executable(bench_entry ${CMAKE_CURRENT_LIST_DIR}/bench_entry.cpp)
  target_include_directories(bench_entry PRIVATE ${PROJECT_SOURCE_DIR})
  target_link_libraries(bench_entry PRIVATE vexa_app_ui vexa_ui vexa_warnings)
  target_compile_definitions(bench_entry PRIVATE VEXA_PLOTTER_LIBRARY="$<TARGET_FILE:vexaplot>"
                                                 VEXA_EXE="$<TARGET_FILE:vexa>")
  set_target_properties(bench_entry PROPERTIES ENABLE_EXPORTS ON)
  add_dependencies(bench_entry vexaplot vexa)
  vexa_qt_target(bench_entry)
endif()
