# Tests of the TIFF decoder.
rl_gtest(imaging_tiff_test
  tiff_rows_test.cpp tiff_colours_test.cpp tiff_failures_test.cpp
  fixture_writers.cpp fixture_writers.h
  tiff_fixtures.cpp tiff_fixtures.h
  tiff_test_rows.cpp tiff_test_rows.h)
target_link_libraries(imaging_tiff_test PRIVATE rl_imaging_reference TIFF::TIFF)
