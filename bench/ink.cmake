# White rules and speck removal on synthetic A0 scans generated row by row:
# agreement with the clean drawing, speck removal and speed (ink_bench).
add_executable(ink_bench ${CMAKE_CURRENT_LIST_DIR}/ink_bench.cpp)
target_link_libraries(ink_bench PRIVATE rl_convert rl_imagekit)
