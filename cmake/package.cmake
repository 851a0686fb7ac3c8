# The Debian package: cpack -G DEB in the build folder (scripts/test.sh builds, checks
# and installs it).  It holds what `cmake --install` installs, under /usr; its
# dependencies on shared libraries come from dpkg-shlibdeps.  docs/linux.md.
set(ZELK_PACKAGE_MAINTAINER "zelk developers <zelk@zelk.invalid>"
    CACHE STRING "Maintainer of the Debian package (name <address>)")

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME zelk)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "${ZELK_PACKAGE_MAINTAINER}")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGE_DIRECTORY ${PROJECT_BINARY_DIR}/package)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${ZELK_PACKAGE_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Fonts, which dpkg-shlibdeps cannot see: without a fixed-pitch Mincho face no text is
# drawn; IPA Mincho is the first stand-in for the Windows faces and the default face,
# IPA Gothic the stand-in for the Gothic ones.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-ipafont-mincho | fonts-japanese-mincho")
# A General MIDI sound font for MIDI music (without one it is off); the folder chooser
# of the menu entry (without one a message box explains).
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS
    "fonts-ipafont-gothic | fonts-japanese-gothic, timgm6mb-soundfont | sf2-soundfont-gm, zenity | kdialog")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
string(CONCAT CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "runtime for script-driven visual-novel games\n"
    "zelk plays script-driven visual-novel games from their own, unchanged data:\n"
    "compiled script objects, Windows bitmaps and FD/FE compressed pictures,\n"
    "sounds and resource archives.  Games run in a window or full screen, or\n"
    "headless for tests, and start from the desktop menu, a list of recent games\n"
    "or the file manager.\n"
    "\n"
    "The package also holds zelk-tool, the developer tools for scripts, resource\n"
    "archives and pictures, and a small demo game.")
# Debian keeps games in /usr/games: the package refuses another layout.
set(CPACK_PRE_BUILD_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/package_check.cmake)
# Directories in the package are 0755 whatever the umask of the build.
set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
include(CPack)
