# The copy steps are checked on the REST backend too, against the loopback fake of the cloud services.
set_source_files_properties("${CMAKE_CURRENT_SOURCE_DIR}/cloud/contract/fake_cloud_server.cpp"
  PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
target_sources(${target} PRIVATE "${CMAKE_CURRENT_SOURCE_DIR}/cloud/contract/fake_cloud_server.cpp")
target_link_libraries(${target} PRIVATE cloud)
