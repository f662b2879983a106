# The imaging layer on a synthetic A0 scan: make_a0_scan writes it, then
# imaging_bench /tmp/a0_scan.tif reports decode, row-run scan and repaint times;
# imaging_bench /tmp/a0_scan.tif trace does so with the trace drawn over the scan.
if(TIFF_FOUND)
  add_executable(make_a0_scan ${CMAKE_CURRENT_LIST_DIR}/make_a0_scan.cpp)
  target_link_libraries(make_a0_scan PRIVATE TIFF::TIFF)
endif()
add_executable(imaging_bench ${CMAKE_CURRENT_LIST_DIR}/imaging_bench.cpp)
target_include_directories(imaging_bench PRIVATE ${CMAKE_SOURCE_DIR})
target_link_libraries(imaging_bench PRIVATE rl_imagekit rl_calibration_window rl_convert)
