# The colour layers on sheets of known primitives in three inks, clean and
# as a JPEG-compressed scan (bench/layers/run_colour_bench.sh measures them
# and the A0 colour sheet's time and memory); the user's guide's picture of a
# plan split by layer.
find_package(JPEG REQUIRED)
add_executable(colour_sheets ${CMAKE_CURRENT_LIST_DIR}/layers/colour_sheets.cpp)
target_link_libraries(colour_sheets PRIVATE rl_test_drawing PNG::PNG JPEG::JPEG)

add_executable(colour_picture ${CMAKE_CURRENT_LIST_DIR}/layers/colour_picture.cpp)
target_link_libraries(colour_picture PRIVATE rl_convert Qt6::Gui)
