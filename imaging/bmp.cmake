# The BMP decoder of the imaging layer.
