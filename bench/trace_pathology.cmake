# The centre-line trace on sheets that are no drawing (noise, dither, a
# checkerboard, a spiral): time, peak memory and the longest wait for a
# checkpoint, beside the runs on the same rows (trace_pathology);
# bench/run_trace_pathology.sh runs them all.
if(TARGET rl_trace)
  add_executable(trace_pathology ${CMAKE_CURRENT_LIST_DIR}/trace_pathology.cpp)
  target_link_libraries(trace_pathology PRIVATE rl_trace)
endif()
