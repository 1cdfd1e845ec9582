# The program's icon as PNG files in the build folder (res/icons/vellora-<size>.png), drawn by
# the same code that draws it in the program.
find_package(PNG REQUIRED)
add_executable(write_icon_pngs ${CMAKE_SOURCE_DIR}/tools/icon_pngs/write_icon_pngs.cpp
                               ${CMAKE_SOURCE_DIR}/res/program_icon.cpp)
target_include_directories(write_icon_pngs PRIVATE ${CMAKE_SOURCE_DIR})
target_link_libraries(write_icon_pngs PRIVATE PNG::PNG)
# The sizes are those the program draws, read from res::kProgramIconSizes
# (res/program_resources.h); the installation puts each into the icon theme.
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/res/program_resources.h)
file(STRINGS ${CMAKE_SOURCE_DIR}/res/program_resources.h _icon_sizes_line REGEX "kProgramIconSizes\\[\\] *=")
string(REGEX REPLACE ".*\\{([0-9, ]+)\\}.*" "\\1" _icon_sizes "${_icon_sizes_line}")
string(REGEX REPLACE "[ ,]+" ";" VELLORA_ICON_SIZES "${_icon_sizes}")
if(NOT VELLORA_ICON_SIZES MATCHES "^[0-9]+(;[0-9]+)*$")
  message(FATAL_ERROR "res/program_resources.h: kProgramIconSizes not found as a list of numbers")
endif()
set(VELLORA_ICON_FOLDER "${CMAKE_BINARY_DIR}/res/icons")
set(_icon_files "")
foreach(size IN LISTS VELLORA_ICON_SIZES)
  list(APPEND _icon_files "${VELLORA_ICON_FOLDER}/vellora-${size}.png")
endforeach()
add_custom_command(
  OUTPUT ${_icon_files}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${VELLORA_ICON_FOLDER}
  COMMAND write_icon_pngs ${VELLORA_ICON_FOLDER}
  DEPENDS write_icon_pngs
  COMMENT "Drawing the program icon as PNG files"
  VERBATIM)
add_custom_target(program_icon_pngs ALL DEPENDS ${_icon_files})
