# The PNG decoder of the imaging layer.
