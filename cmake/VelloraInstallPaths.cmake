# Runs at install time (install(SCRIPT) in cmake/VelloraInstall.cmake), when the prefix is
# known: writes the desktop entry and the user service, which start the program by its full
# path, below $DESTDIR<prefix> as every other installed file, and lists them in the install
# manifest. The user service goes where the user manager looks for it: lib/systemd/user below
# /usr (the distribution's place), share/systemd/user below any other prefix (found there as
# $XDG_DATA_HOME/systemd/user for ~/.local, or through $XDG_DATA_DIRS).

set(VELLORA_BINDIR "${CMAKE_INSTALL_PREFIX}/bin")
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
