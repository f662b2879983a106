# The centre-line tracer on drawings of known primitives, clean and scanned:
# recall, precision and economy against the primitives (trace_bench).
# bench/trace/run_trace_speed.sh times it on the A0 sheet.
add_library(rl_trace_measures STATIC
  ${CMAKE_CURRENT_LIST_DIR}/trace/test_sheets.cpp
  ${CMAKE_CURRENT_LIST_DIR}/trace/curve_samples.cpp
  ${CMAKE_CURRENT_LIST_DIR}/trace/curve_index.cpp
  ${CMAKE_CURRENT_LIST_DIR}/trace/sheet_readings.cpp
  ${CMAKE_CURRENT_LIST_DIR}/trace/trace_measures.cpp)
target_include_directories(rl_trace_measures PUBLIC ${CMAKE_SOURCE_DIR})
target_link_libraries(rl_trace_measures PUBLIC rl_test_drawing)

# The tracer may not be in the tree yet.
if(TARGET rl_trace)
  add_executable(trace_bench ${CMAKE_CURRENT_LIST_DIR}/trace/trace_bench.cpp)
  target_link_libraries(trace_bench PRIVATE rl_trace_measures rl_trace)
endif()

# The user's guide's picture of a traced plan beside its scan.
if(TARGET rl_trace)
  add_executable(trace_picture ${CMAKE_CURRENT_LIST_DIR}/trace/trace_picture.cpp)
  target_link_libraries(trace_picture PRIVATE rl_trace_measures rl_trace Qt6::Gui)
endif()
