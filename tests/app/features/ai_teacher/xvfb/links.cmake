# The chat card in the board's control panel as a person sees it: these tests run once more under
# their own Xvfb (they skip themselves on the offscreen platform).
lumora_xvfb_run()
