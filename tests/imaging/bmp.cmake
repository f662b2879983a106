# Tests of the BMP decoder.
