# vexa cut end to end on generated lettering: wall time and peak memory per sorting and
# start-point mode, beside the time pugixml alone needs to parse the same file.
# The generator is defined by another bench file, possibly after this one.
if(TARGET vexa AND EXISTS ${CMAKE_CURRENT_LIST_DIR}/gen_lettering.cpp)
  add_executable(bench_cut ${CMAKE_CURRENT_LIST_DIR}/bench_cut.cpp)
  target_link_libraries(bench_cut PRIVATE pugixml::pugixml vexa_warnings)
  target_compile_definitions(bench_cut PRIVATE VEXA_EXE="$<TARGET_FILE:vexa>"
                                               VEXA_GEN="$<TARGET_FILE:vexa_gen_lettering>")
  add_dependencies(bench_cut vexa vexa_gen_lettering)
endif()
