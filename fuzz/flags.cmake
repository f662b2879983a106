# Included from the top level when RASTLINE_FUZZ is on, before any target is
# made: every library is compiled with coverage for libFuzzer and with
# AddressSanitizer and UndefinedBehaviorSanitizer, so that the fuzzers see
# into them and a fault aborts at once.
if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
  message(FATAL_ERROR "RASTLINE_FUZZ needs clang: configure with CC=clang CXX=clang++")
endif()
add_compile_options(-fsanitize=fuzzer-no-link,address,undefined
  -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
add_link_options(-fsanitize=address,undefined)
