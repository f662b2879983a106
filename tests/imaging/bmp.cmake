# Tests of the BMP decoder.
rl_gtest(imaging_bmp_test
  bmp_rows_test.cpp bmp_rle_test.cpp bmp_refusals_test.cpp bmp_qt_match_test.cpp
  bmp_fixture.cpp bmp_fixture.h
  bmp_test_support.cpp bmp_test_support.h)
target_link_libraries(imaging_bmp_test PRIVATE rl_imaging_reference)
