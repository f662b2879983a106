# Tests of the TIFF decoder.
