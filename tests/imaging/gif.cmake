# Tests of the GIF decoder.
