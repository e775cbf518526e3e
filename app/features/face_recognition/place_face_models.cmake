# cmake -DFROM=<folder> -DTO=<folder> -P place_face_models.cmake: copies the model files and their
# licence texts that are present, leaving the others out.
if(NOT IS_DIRECTORY "${FROM}")
  return()
endif()
file(GLOB files "${FROM}/*.onnx" "${FROM}/*.LICENSE.txt")
if(files)
  file(MAKE_DIRECTORY "${TO}")
endif()
foreach(file IN LISTS files)
  get_filename_component(name "${file}" NAME)
  file(COPY_FILE "${file}" "${TO}/${name}" ONLY_IF_DIFFERENT)
endforeach()
