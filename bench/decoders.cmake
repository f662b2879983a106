# Colour A0 drawings for the decoder benchmark (bench/run_decoders_bench.sh).
find_package(PNG REQUIRED)
add_executable(make_a0_colour ${CMAKE_CURRENT_LIST_DIR}/make_a0_colour.cpp)
target_link_libraries(make_a0_colour PRIVATE PNG::PNG)
