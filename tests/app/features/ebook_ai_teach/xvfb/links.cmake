# The e-book lesson on the real libmpv player and the QtPdf page view: the PDF's pages need a real X
# server to be seen as a person sees them, so these tests run once more under their own Xvfb (they skip
# themselves on the offscreen platform).
target_link_libraries(${target} PRIVATE plugin_media_engine plugin_study_pdf_viewer)
lumora_xvfb_run()
