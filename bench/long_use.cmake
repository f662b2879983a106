# Long use in one process: memory over 100 conversions and 10,000 zoom and
# pan steps in the calibration view (needs the windows, so rl_app).
add_executable(long_use_bench ${CMAKE_CURRENT_LIST_DIR}/long_use_bench.cpp)
target_link_libraries(long_use_bench PRIVATE rl_app)
