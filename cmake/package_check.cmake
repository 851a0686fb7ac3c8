# Run by cpack between installing into its staging folder and packing: the Debian
# package (section games) must hold zelk in /usr/games.
if(NOT EXISTS "${CPACK_TEMPORARY_INSTALL_DIRECTORY}/usr/games/zelk")
  message(FATAL_ERROR "the Debian package needs zelk in /usr/games: configure with -DZELK_GAME_BINDIR=games")
endif()
