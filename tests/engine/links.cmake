include("${CMAKE_SOURCE_DIR}/tests/engine/fake_app/fake_app.cmake")
