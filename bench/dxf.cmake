# Benchmarks of the DXF output; plain executables timed with std::chrono.
add_executable(dxf_write_bench ${CMAKE_CURRENT_LIST_DIR}/dxf_write_bench.cpp)
target_link_libraries(dxf_write_bench PRIVATE rl_dxf)

add_executable(dxf_fixed_bench ${CMAKE_CURRENT_LIST_DIR}/dxf_fixed_bench.cpp)
target_link_libraries(dxf_fixed_bench PRIVATE rl_dxf)
