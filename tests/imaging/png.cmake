# Tests of the PNG decoder.
