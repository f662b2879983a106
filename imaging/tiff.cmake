# The TIFF decoder of the imaging layer.
target_sources(rl_imaging PRIVATE
  tiff_rows.cpp tiff_rows.h
  tiff_handle.cpp tiff_handle.h
  tiff_layout.cpp tiff_layout.h
  tiff_readers.cpp tiff_readers.h
  tiff_samples.cpp tiff_samples.h)
target_link_libraries(rl_imaging PRIVATE TIFF::TIFF)
