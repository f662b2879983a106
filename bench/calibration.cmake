# The calibration fits: timing, and the parameters printed for the numpy check.
add_executable(transform_fit_bench ${CMAKE_CURRENT_LIST_DIR}/transform_fit_bench.cpp)
target_link_libraries(transform_fit_bench PRIVATE rl_fit)
