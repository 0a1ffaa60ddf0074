# CPack step of the Debian package: moves the program from usr/bin to usr/games.
# Debian keeps the programs of its games section in /usr/games (lintian holds a game in
# /usr/bin for an error); a plain `cmake --install` keeps the program in the prefix's bin/.
set(root "${CPACK_TEMPORARY_DIRECTORY}${CPACK_PACKAGING_INSTALL_PREFIX}")
if(NOT EXISTS "${root}/bin/palumek")
  message(FATAL_ERROR "the staged package has no bin/palumek to move")
endif()
file(MAKE_DIRECTORY "${root}/games")
file(RENAME "${root}/bin/palumek" "${root}/games/palumek")
file(GLOB left "${root}/bin/*")
if(NOT left)
  file(REMOVE_RECURSE "${root}/bin")
endif()
