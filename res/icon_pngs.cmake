# The program's icon as PNG files in the build folder (res/icons/vellora-<size>.png), drawn by
# the same code that draws it in the program.
find_package(PNG REQUIRED)
add_executable(write_icon_pngs ${CMAKE_SOURCE_DIR}/tools/icon_pngs/write_icon_pngs.cpp
                               ${CMAKE_SOURCE_DIR}/res/program_icon.cpp)
target_include_directories(write_icon_pngs PRIVATE ${CMAKE_SOURCE_DIR})
target_link_libraries(write_icon_pngs PRIVATE PNG::PNG)
set(_icon_folder "${CMAKE_BINARY_DIR}/res/icons")
set(_icon_files "")
foreach(size 16 24 32 48 64)
  list(APPEND _icon_files "${_icon_folder}/vellora-${size}.png")
endforeach()
add_custom_command(
  OUTPUT ${_icon_files}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${_icon_folder}
  COMMAND write_icon_pngs ${_icon_folder}
  DEPENDS write_icon_pngs
  COMMENT "Drawing the program icon as PNG files"
  VERBATIM)
add_custom_target(program_icon_pngs ALL DEPENDS ${_icon_files})
