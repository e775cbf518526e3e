# The signed-out donation once more under a real X server, where the page, its snack bar and the PDF
# painting run on the real platform (the test skips itself on the offscreen platform).
lumora_xvfb_run()
