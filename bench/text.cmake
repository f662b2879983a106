# Text read as TEXT on sheets of known strings (text_bench), scored against
# the tesseract command line by bench/text/text_accuracy.py.
if(TARGET rl_test_text_sheet)
  add_executable(text_bench ${CMAKE_CURRENT_LIST_DIR}/text/text_bench.cpp
    ${CMAKE_CURRENT_LIST_DIR}/text/string_dump.cpp ${CMAKE_CURRENT_LIST_DIR}/text/string_dump.h)
  target_link_libraries(text_bench PRIVATE rl_test_text_sheet rl_text Qt6::Gui)
endif()

# The README's picture of a title block read beside its scan.
add_executable(title_picture ${CMAKE_CURRENT_LIST_DIR}/text/title_picture.cpp)
target_link_libraries(title_picture PRIVATE Qt6::Gui)
