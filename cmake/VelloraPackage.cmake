# The Debian package: `cpack -G DEB` in the build folder makes vellora_<version>_<arch>.deb,
# the tree of cmake/VelloraInstall.cmake below /usr, stripped, with its dependencies worked out
# from the binaries (dpkg-shlibdeps, from dpkg-dev).

set(CPACK_PACKAGE_NAME "vellora")
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGE_VENDOR "Corvane")
set(CPACK_PACKAGE_CONTACT "Vellora developers <vellora@example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "desktop picture show with transition effects")
set(CPACK_PACKAGE_DESCRIPTION
  "Vellora takes every picture of one folder, subfolders included, and shows
the pictures one after another on the desktop background at a set interval,
passing from one to the next with one of 36 transition effects. Pictures
larger than the screen move across it; the mouse wheel over the desktop
steps through the pictures. It lives as a tray icon with an options dialog
and a live preview of each effect; vellora-ctl steers it from a terminal.")
set(CPACK_GENERATOR "DEB")
set(CPACK_STRIP_FILES ON)
# Installed at /usr with DESTDIR, so that the files written at install time name /usr/bin.
set(CPACK_SET_DESTDIR ON)
set(CPACK_INSTALL_PREFIX "/usr")
set(CPACK_PACKAGING_INSTALL_PREFIX "/usr")
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
  OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
# Debian's rules for what a package holds: manual pages compressed, a change log.
set(CPACK_PRE_BUILD_SCRIPTS "${CMAKE_CURRENT_LIST_DIR}/VelloraDebianTree.cmake")
set(CPACK_POST_BUILD_SCRIPTS "${CMAKE_CURRENT_LIST_DIR}/VelloraDebianScripts.cmake")
set(CPACK_VELLORA_CHANGELOG "${CMAKE_SOURCE_DIR}/packaging/changelog")

set(CPACK_DEBIAN_FILE_NAME "DEB-DEFAULT")  # vellora_<version>_<arch>.deb
set(CPACK_DEBIAN_PACKAGE_SECTION "x11")
set(CPACK_DEBIAN_PACKAGE_PRIORITY "optional")
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "${VELLORA_MAKER_URL}")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The help pages open with the desktop's opener.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "xdg-utils")

include(CPack)
