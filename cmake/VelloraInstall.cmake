# What `cmake --install build [--prefix DIR]` lays out below the prefix (the Debian package,
# cmake/VelloraPackage.cmake, is the same tree below /usr):
#   bin/vellora, bin/vellora-ctl
#   lib/vellora/                  the shared platform and Zindel, private to the programs: found
#                                 through their run path, relative to the program ($ORIGIN), so
#                                 an installed tree still runs after it is moved
#   share/vellora/help/           the help pages (the program looks there from its bin/ folder)
#   share/applications/vellora.desktop
#   share/metainfo/org.example.vellora.metainfo.xml
#   share/icons/hicolor/<size>x<size>/apps/vellora.png, at every size the program draws
#   share/man/man1/vellora.1, vellora-ctl.1
#   share/bash-completion/completions/vellora-ctl
#   share/systemd/user/vellora.service (lib/systemd/user below /usr, where Debian keeps them)
#   share/doc/vellora/            the README and the copyright notice
# The desktop entry and the user service name the program by its full path, written when they
# are installed: the prefix may be given only then (cmake --install --prefix).

set(VELLORA_PACKAGING_DIR "${CMAKE_SOURCE_DIR}/packaging")
set(VELLORA_PRIVATE_LIBDIR "lib/vellora")

set_target_properties(vellora vellora-ctl PROPERTIES INSTALL_RPATH "$ORIGIN/../${VELLORA_PRIVATE_LIBDIR}")
set_target_properties(zindel PROPERTIES INSTALL_RPATH "$ORIGIN")
install(TARGETS vellora vellora-ctl RUNTIME DESTINATION bin)
install(TARGETS vplatform zindel LIBRARY DESTINATION ${VELLORA_PRIVATE_LIBDIR})

install(DIRECTORY ${CMAKE_SOURCE_DIR}/res/help/ DESTINATION share/vellora/help)

foreach(size IN LISTS VELLORA_ICON_SIZES)
  install(FILES ${VELLORA_ICON_FOLDER}/vellora-${size}.png
          DESTINATION share/icons/hicolor/${size}x${size}/apps RENAME vellora.png)
endforeach()

configure_file(${VELLORA_PACKAGING_DIR}/org.example.vellora.metainfo.xml.in
               ${CMAKE_BINARY_DIR}/packaging/org.example.vellora.metainfo.xml @ONLY)
install(FILES ${CMAKE_BINARY_DIR}/packaging/org.example.vellora.metainfo.xml DESTINATION share/metainfo)
install(FILES ${VELLORA_PACKAGING_DIR}/vellora.1 ${VELLORA_PACKAGING_DIR}/vellora-ctl.1 DESTINATION share/man/man1)
install(FILES ${VELLORA_PACKAGING_DIR}/vellora-ctl.bash-completion
        DESTINATION share/bash-completion/completions RENAME vellora-ctl)
install(FILES ${CMAKE_SOURCE_DIR}/README.md ${VELLORA_PACKAGING_DIR}/copyright DESTINATION share/doc/vellora)

# The files that name the program by its full path, written at install time.
install(CODE "set(VELLORA_PACKAGING_DIR \"${VELLORA_PACKAGING_DIR}\")")
install(SCRIPT ${CMAKE_CURRENT_LIST_DIR}/VelloraInstallPaths.cmake)
