# The designer and the preview pictured under their own Xvfb, the preview on the real QtPdf view (they
# skip themselves on the offscreen platform).
target_link_libraries(${target} PRIVATE plugin_study_pdf_viewer)
lumora_xvfb_run()
