# Layers the build enforces. Every folder is one target whose sources are globbed (a new .cpp
# needs no edit), and whose headers are reachable only through an include root of its own: a
# folder in the build tree holding a link to the source folder under its usual name
# ("engine/wallpaper.h"). A target sees the include roots of the targets it links and nothing
# else, so an include that reaches a layer above fails to compile ("No such file or directory").

set(VELLORA_INCLUDE_ROOTS "${CMAKE_BINARY_DIR}/include_roots")

# vellora_include_root(<target> <scope> <path below the source root>...): makes the include
# root of <target> show the given folders or files and adds it to the target with <scope>.
function(vellora_include_root target scope)
  set(root "${VELLORA_INCLUDE_ROOTS}/${target}")
  foreach(path IN LISTS ARGN)
    get_filename_component(parent "${root}/${path}" DIRECTORY)
    file(MAKE_DIRECTORY "${parent}")
    if(NOT EXISTS "${root}/${path}")
      file(CREATE_LINK "${CMAKE_SOURCE_DIR}/${path}" "${root}/${path}" SYMBOLIC)
    endif()
  endforeach()
  target_include_directories(${target} ${scope} "${root}")
endfunction()

# The sources of a folder, subfolders included.
function(vellora_folder_sources out folder)
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/${folder}/*.cpp")
  set(${out} ${sources} PARENT_SCOPE)
endfunction()

# vellora_layer(<target> FOLDER <folder> [DEPENDS <targets>...] [LIBS <libraries>...]):
# a static library of the system's own code made of every source of <folder>, linking the
# layers below it PRIVATE (their headers are for its own sources only).
function(vellora_layer target)
  cmake_parse_arguments(LAYER "" "FOLDER" "DEPENDS;LIBS" ${ARGN})
  vellora_folder_sources(sources ${LAYER_FOLDER})
  add_library(${target} STATIC ${sources})
  vellora_include_root(${target} INTERFACE ${LAYER_FOLDER})
  # Its own headers, by their usual names.
  target_include_directories(${target} PRIVATE "${VELLORA_INCLUDE_ROOTS}/${target}")
  target_link_libraries(${target} PRIVATE ${LAYER_DEPENDS} ${LAYER_LIBS})
endfunction()
