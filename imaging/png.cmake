# The PNG decoder of the imaging layer.
find_package(PkgConfig REQUIRED)
pkg_check_modules(SPNG REQUIRED IMPORTED_TARGET spng)
find_package(ZLIB REQUIRED)
target_sources(rl_imaging PRIVATE
  png_rows.cpp png_rows.h
  png_stream.cpp png_stream.h
  png_layout.cpp png_layout.h
  png_adam7.cpp png_adam7.h)
target_link_libraries(rl_imaging PRIVATE PkgConfig::SPNG ZLIB::ZLIB)
