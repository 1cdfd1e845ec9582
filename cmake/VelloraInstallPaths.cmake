# Runs at install time (install(SCRIPT) in cmake/VelloraInstall.cmake), when the prefix is
# known: writes the desktop entry and the user service, which start the program by its full
# path, below $DESTDIR<prefix> as every other installed file, and lists them in the install
# manifest. The user service goes where the user manager looks for it: lib/systemd/user below
# /usr (the distribution's place), share/systemd/user below any other prefix (found there as
# $XDG_DATA_HOME/systemd/user for ~/.local, or through $XDG_DATA_DIRS).

set(program "${CMAKE_INSTALL_PREFIX}/bin/vellora")
set(plain_path "^[A-Za-z0-9/._+-]+$")

# The program as the desktop entry's Exec names it: quoted when it holds anything but plain
# path characters, with the entry's escapes (a backslash is \\\\, a quote, backtick or dollar
# takes \\ before it, a percent sign is doubled).
set(desktop_exec "${program}")
if(NOT program MATCHES "${plain_path}")
  string(REPLACE [[\]] [[\\\\]] desktop_exec "${desktop_exec}")
  foreach(special [["]] [[`]] [[$]])
    string(REPLACE "${special}" "\\\\${special}" desktop_exec "${desktop_exec}")
  endforeach()
  string(REPLACE "%" "%%" desktop_exec "${desktop_exec}")
  set(desktop_exec "\"${desktop_exec}\"")
endif()
# ... and as the user service's ExecStart: quoted, a backslash or quote escaped, the service
# manager's specifiers (%) and variables ($) doubled.
set(service_exec "${program}")
if(NOT program MATCHES "${plain_path}")
  string(REPLACE [[\]] [[\\]] service_exec "${service_exec}")
  string(REPLACE [["]] [[\"]] service_exec "${service_exec}")
  string(REPLACE "%" "%%" service_exec "${service_exec}")
  string(REPLACE "$" "$$" service_exec "${service_exec}")
  set(service_exec "\"${service_exec}\"")
endif()
if(CMAKE_INSTALL_PREFIX STREQUAL "/usr")
  set(unit_folder "lib/systemd/user")
else()
  set(unit_folder "share/systemd/user")
endif()

function(vellora_install_with_paths template target)
  set(written "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}/${target}")
  message(STATUS "Installing: ${written}")
  configure_file("${VELLORA_PACKAGING_DIR}/${template}" "${written}" @ONLY)
  set(CMAKE_INSTALL_MANIFEST_FILES ${CMAKE_INSTALL_MANIFEST_FILES} "${written}" PARENT_SCOPE)
endfunction()

vellora_install_with_paths(vellora.desktop.in share/applications/vellora.desktop)
vellora_install_with_paths(vellora.service.in ${unit_folder}/vellora.service)
