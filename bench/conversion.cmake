add_executable(conversion_bench ${CMAKE_CURRENT_SOURCE_DIR}/conversion_bench.cpp)
target_link_libraries(conversion_bench PRIVATE rl_app Qt6::Gui)
