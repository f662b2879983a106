# The centre-line tracer on drawings of known primitives, clean and scanned:
# recall, precision and economy against the primitives (trace_bench), and on
# sheets of real drawings (real_bench, over bench/trace/librecad_sheets.py).
# bench/trace/run_trace_speed.sh times it on the A0 sheet.
add_library(rl_trace_measures STATIC
  ${CMAKE_CURRENT_LIST_DIR}/trace/test_sheets.cpp
  ${CMAKE_CURRENT_LIST_DIR}/trace/sheet_groups.cpp
  ${CMAKE_CURRENT_LIST_DIR}/trace/drawing_features.cpp
  ${CMAKE_CURRENT_LIST_DIR}/trace/real_sheets.cpp
  ${CMAKE_CURRENT_LIST_DIR}/trace/curve_samples.cpp
  ${CMAKE_CURRENT_LIST_DIR}/trace/curve_index.cpp
  ${CMAKE_CURRENT_LIST_DIR}/trace/sheet_readings.cpp
  ${CMAKE_CURRENT_LIST_DIR}/trace/trace_measures.cpp
  ${CMAKE_CURRENT_LIST_DIR}/trace/figures_report.cpp)
target_include_directories(rl_trace_measures PUBLIC ${CMAKE_SOURCE_DIR})
target_link_libraries(rl_trace_measures PUBLIC rl_test_drawing)

# The tracer may not be in the tree yet.
if(TARGET rl_trace)
  add_library(rl_trace_run STATIC ${CMAKE_CURRENT_LIST_DIR}/trace/trace_run.cpp)
  target_link_libraries(rl_trace_run PUBLIC rl_trace_measures rl_trace)

  add_executable(trace_bench ${CMAKE_CURRENT_LIST_DIR}/trace/trace_bench.cpp
    ${CMAKE_CURRENT_LIST_DIR}/trace/miss_pictures.cpp)
  target_link_libraries(trace_bench PRIVATE rl_trace_run Qt6::Gui)

  add_executable(real_bench ${CMAKE_CURRENT_LIST_DIR}/trace/real_bench.cpp
    ${CMAKE_CURRENT_LIST_DIR}/trace/miss_pictures.cpp)
  target_link_libraries(real_bench PRIVATE rl_trace_run Qt6::Gui)
endif()

# The user's guide's picture of a traced plan beside its scan (the plan from
# bench/trace/librecad_plan.py).
if(TARGET rl_trace)
  add_executable(trace_picture ${CMAKE_CURRENT_LIST_DIR}/trace/trace_picture.cpp)
  target_link_libraries(trace_picture PRIVATE rl_trace_measures rl_trace Qt6::Gui)
endif()

# Where the trace's stray output lies on the real sheets, by kind and cause,
# with pictures of the worst symbols.
if(TARGET rl_trace)
  add_executable(stray_dump ${CMAKE_CURRENT_LIST_DIR}/trace/stray_dump.cpp)
  target_link_libraries(stray_dump PRIVATE rl_trace_run Qt6::Gui)
endif()
