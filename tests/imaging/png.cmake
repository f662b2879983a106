# Tests of the PNG decoder.
find_package(ZLIB REQUIRED)
rl_gtest(imaging_png_test png_rows_test.cpp png_fixtures.cpp png_fixtures.h)
target_link_libraries(imaging_png_test PRIVATE rl_imaging_reference ZLIB::ZLIB)
