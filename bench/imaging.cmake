# The imaging layer on a synthetic A0 scan: make_a0_scan writes it, then
# imaging_bench /tmp/a0_scan.tif reports decode, row-run scan and repaint times;
# imaging_bench /tmp/a0_scan.tif trace does so with the trace drawn over the scan.
# make_a0_plan writes a floor plan at the same resolution.
if(TIFF_FOUND)
  add_library(rl_bilevel_sheet STATIC ${CMAKE_CURRENT_LIST_DIR}/bilevel_sheet.cpp)
  target_include_directories(rl_bilevel_sheet PUBLIC ${CMAKE_SOURCE_DIR})
  target_link_libraries(rl_bilevel_sheet PUBLIC TIFF::TIFF)
  add_executable(make_a0_scan ${CMAKE_CURRENT_LIST_DIR}/make_a0_scan.cpp)
  target_link_libraries(make_a0_scan PRIVATE rl_bilevel_sheet)
  add_executable(make_a0_plan ${CMAKE_CURRENT_LIST_DIR}/make_a0_plan.cpp)
  target_link_libraries(make_a0_plan PRIVATE rl_bilevel_sheet)
endif()
add_executable(imaging_bench ${CMAKE_CURRENT_LIST_DIR}/imaging_bench.cpp)
target_include_directories(imaging_bench PRIVATE ${CMAKE_SOURCE_DIR})
target_link_libraries(imaging_bench PRIVATE rl_imagekit rl_calibration_window rl_convert)
