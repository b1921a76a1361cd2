# The SVG host: the lettering workload generator and the load-and-walk benchmark.
add_executable(vexa_gen_lettering ${CMAKE_CURRENT_LIST_DIR}/gen_lettering.cpp)
target_include_directories(vexa_gen_lettering PRIVATE ${PROJECT_SOURCE_DIR})
target_link_libraries(vexa_gen_lettering PRIVATE vexa_warnings)

add_executable(bench_svghost ${CMAKE_CURRENT_LIST_DIR}/bench_svghost.cpp)
target_link_libraries(bench_svghost PRIVATE vexa_svghost pugixml::pugixml vexa_warnings)
