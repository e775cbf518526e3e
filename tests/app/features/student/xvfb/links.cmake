# The learner's road on the real route table under a real X server, and the pictures of the dashboard,
# its goal picker and the front page: these tests run once more under their own Xvfb (they skip
# themselves on the offscreen platform).
lumora_xvfb_run()
