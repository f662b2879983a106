# White rules and speck removal on synthetic A0 scans generated row by row:
# agreement with the clean drawing, speck removal and speed (ink_bench).
add_executable(ink_bench ${CMAKE_CURRENT_LIST_DIR}/ink_bench.cpp)
target_link_libraries(ink_bench PRIVATE rl_convert rl_imagekit)

# Five kinds of synthetic A3 scans of three drawings, their degradation
# drawn by a seed, with their ground truth, and the scores of any rule's
# bitmap against it (ink_scans); bench/ink_scans.py runs this program's
# rules and tuned mkbitmap and ImageMagick -lat over them.
add_executable(ink_scans ${CMAKE_CURRENT_LIST_DIR}/ink_scans.cpp ${CMAKE_CURRENT_LIST_DIR}/ink_scans_drawings.cpp
                         ${CMAKE_CURRENT_LIST_DIR}/ink_scans_drawings.h)
target_link_libraries(ink_scans PRIVATE rl_convert rl_test_drawing)
