# The BMP decoder of the imaging layer.
target_sources(rl_imaging PRIVATE
  bmp_rows.cpp bmp_rows.h
  bmp_header.cpp bmp_header.h
  bmp_file.cpp bmp_file.h
  bmp_pixels.cpp bmp_pixels.h
  bmp_rle.cpp bmp_rle.h)
