# Pictures of the chapter reader show the book in the real page-stack viewer.
target_link_libraries(${target} PRIVATE plugin_study_pdf_viewer)
