# The indexer reads the book with the PDF viewer module's text reader, linked in directly.
target_link_libraries(${target} PRIVATE plugin_study_pdf_viewer)
