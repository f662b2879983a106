# The GIF decoder of the imaging layer.
