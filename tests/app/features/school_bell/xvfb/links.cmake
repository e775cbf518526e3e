# The bell's screens under a real X server, and their pictures: these tests run once more under their
# own Xvfb (they skip themselves on the offscreen platform).
lumora_xvfb_run()
