# The TIFF decoder of the imaging layer.
