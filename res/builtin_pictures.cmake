# The three built-in 200 x 150 JPEG pictures become part of the program: at build time
# they are turned into byte arrays of a generated source in the build folder.
set(VELLORA_BUILTIN_PICTURES 154 155 156)
set(_embed_inputs "")
set(_embed_depends "")
foreach(id IN LISTS VELLORA_BUILTIN_PICTURES)
  list(APPEND _embed_inputs "${id}=${CMAKE_SOURCE_DIR}/res/picture_${id}.jpg")
  list(APPEND _embed_depends "${CMAKE_SOURCE_DIR}/res/picture_${id}.jpg")
endforeach()
set(_embed_output "${CMAKE_BINARY_DIR}/generated/builtin_picture_data.cpp")
string(REPLACE ";" "|" _embed_inputs_arg "${_embed_inputs}")
add_custom_command(
  OUTPUT "${_embed_output}"
  COMMAND ${CMAKE_COMMAND} -DOUTPUT=${_embed_output} "-DINPUTS=${_embed_inputs_arg}"
          -P "${CMAKE_SOURCE_DIR}/res/embed_pictures.cmake"
  DEPENDS ${_embed_depends} "${CMAKE_SOURCE_DIR}/res/embed_pictures.cmake"
  COMMENT "Embedding the built-in pictures"
  VERBATIM)
target_sources(res PRIVATE "${_embed_output}")
