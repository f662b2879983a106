# Tests of the GIF decoder.
find_package(GIF REQUIRED)
rl_gtest(imaging_gif_rows_test gif_rows_test.cpp gif_rows_fixtures.cpp gif_rows_fixtures.h)
target_link_libraries(imaging_gif_rows_test PRIVATE rl_imaging_reference GIF::GIF)
