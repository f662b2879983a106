# The GIF decoder of the imaging layer.
find_package(GIF REQUIRED)
target_sources(rl_imaging PRIVATE
  gif_rows.cpp gif_rows.h
  gif_stream.cpp gif_stream.h
  gif_screen.cpp gif_screen.h)
target_link_libraries(rl_imaging PRIVATE GIF::GIF)
