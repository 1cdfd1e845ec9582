# The Wayland protocols the desktop speaks, as C made by wayland-scanner at build time: the core
# protocol comes with libwayland-client; xdg-output and xdg-shell (which the layer shell's popups
# name) from Debian's wayland-protocols; the layer shell from the copy in this folder.
pkg_check_modules(WAYLAND_CLIENT REQUIRED IMPORTED_TARGET GLOBAL wayland-client)
pkg_get_variable(WAYLAND_PROTOCOLS_DIR wayland-protocols pkgdatadir)
if(NOT WAYLAND_PROTOCOLS_DIR)
  message(FATAL_ERROR "wayland-protocols is missing (Debian package wayland-protocols)")
endif()
find_program(WAYLAND_SCANNER wayland-scanner REQUIRED)

set(VELLORA_WAYLAND_PROTOCOL_FILES
  ${CMAKE_CURRENT_LIST_DIR}/wlr-layer-shell-unstable-v1.xml
  ${WAYLAND_PROTOCOLS_DIR}/unstable/xdg-output/xdg-output-unstable-v1.xml
  ${WAYLAND_PROTOCOLS_DIR}/stable/xdg-shell/xdg-shell.xml)

# vellora_wayland_protocol_code(<target> <xml>...): adds the code generated from each protocol
# file to <target>, its header as "wayland_protocols/<name>-client-protocol.h".
function(vellora_wayland_protocol_code target)
  set(out "${CMAKE_BINARY_DIR}/generated/wayland_protocols")
  file(MAKE_DIRECTORY "${out}/wayland_protocols")
  foreach(xml IN LISTS ARGN)
    get_filename_component(name "${xml}" NAME_WE)
    set(header "${out}/wayland_protocols/${name}-client-protocol.h")
    set(code "${out}/${name}-protocol.c")
    add_custom_command(OUTPUT "${header}" "${code}"
      COMMAND ${WAYLAND_SCANNER} client-header "${xml}" "${header}"
      COMMAND ${WAYLAND_SCANNER} private-code "${xml}" "${code}"
      DEPENDS "${xml}"
      COMMENT "wayland-scanner: ${name}"
      VERBATIM)
    target_sources(${target} PRIVATE "${header}" "${code}")
  endforeach()
  target_include_directories(${target} PRIVATE "${out}")
endfunction()

# The desktop's protocols, for <target>.
function(vellora_wayland_protocols target)
  vellora_wayland_protocol_code(${target} ${VELLORA_WAYLAND_PROTOCOL_FILES})
endfunction()
