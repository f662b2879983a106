# Pen layers and linetypes on sheets of known primitives, clean and scanned
# (bench/layers/run_linetype_bench.sh).
add_executable(linetype_sheets ${CMAKE_CURRENT_LIST_DIR}/layers/linetype_sheets.cpp)
target_link_libraries(linetype_sheets PRIVATE rl_test_drawing Qt6::Gui)
