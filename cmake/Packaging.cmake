# Installs the game's desktop integration and sets up CPack to build a Debian package of it.
#
# What `cmake --install` puts under the prefix, besides bin/palumek (src/CMakeLists.txt):
#   share/applications/palumek.desktop           the menu entry; its StartupWMClass is the
#                                                window's class, so docks group the game with it
#   share/icons/hicolor/<n>x<n>/apps/palumek.png the icon at each size the assets hold
#   share/metainfo/<id>.metainfo.xml             the entry for software centres (AppStream)
#   share/man/man6/palumek.6.gz                  the manual page
#   share/doc/palumek/copyright, changelog.gz    what a Debian package must carry
include(GNUInstallDirs)

set(PALUMEK_PACKAGING_DIR ${PROJECT_SOURCE_DIR}/packaging)
# The AppStream id; the metainfo file is named after it.
set(PALUMEK_APPSTREAM_ID io.github.palumek.palumek)
set(PALUMEK_ICON_SIZES 32 48 64 128 256)

install(FILES ${PALUMEK_PACKAGING_DIR}/palumek.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${PALUMEK_PACKAGING_DIR}/${PALUMEK_APPSTREAM_ID}.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
foreach(size IN LISTS PALUMEK_ICON_SIZES)
  install(FILES ${PROJECT_SOURCE_DIR}/assets/mainicon-${size}.png
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps
          RENAME palumek.png)
endforeach()

# Manual pages and changelogs are installed compressed, without a time stamp (gzip -n), so
# the same sources give the same package.
find_program(PALUMEK_GZIP gzip REQUIRED)
set(compressed_dir ${PROJECT_BINARY_DIR}/packaging)
set(compressed_files "")
foreach(doc IN ITEMS palumek.6 changelog)
  add_custom_command(
    OUTPUT ${compressed_dir}/${doc}.gz
    COMMAND ${CMAKE_COMMAND} -E copy ${PALUMEK_PACKAGING_DIR}/${doc} ${compressed_dir}/${doc}
    COMMAND ${PALUMEK_GZIP} -9 -n -f ${compressed_dir}/${doc}
    DEPENDS ${PALUMEK_PACKAGING_DIR}/${doc}
    COMMENT "Compressing ${doc}"
    VERBATIM)
  list(APPEND compressed_files ${compressed_dir}/${doc}.gz)
endforeach()
add_custom_target(palumek_docs ALL DEPENDS ${compressed_files})
install(FILES ${compressed_dir}/palumek.6.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)
install(FILES ${compressed_dir}/changelog.gz ${PALUMEK_PACKAGING_DIR}/copyright
        DESTINATION ${CMAKE_INSTALL_DOCDIR})

# The Debian package: scripts/build-deb.sh runs `cpack -G DEB` in a build folder.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME palumek)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "The Palu-Mek developers")
set(CPACK_PACKAGE_CONTACT "The Palu-Mek developers <palumek@example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "one-wall court ball game")
# Lines of the description stay under 80 characters, as Debian wants them.
string(CONCAT CPACK_PACKAGE_DESCRIPTION
  "A ball flies over a one-wall court and bounces off its top and its sides;\n"
  "the player moves the paddle along the bottom of the court with the mouse\n"
  "and sends the ball back. Every return scores a point, every ball that gets\n"
  "past the paddle costs a life, and ten returns in a row earn an extra life.\n"
  "\n"
  "The game plays a prize tune of the player's own: a file named premio.mp3\n"
  "in the directory the game is started from (from the menu, the home folder).")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# Debian puts the games section's programs in /usr/games: the package moves it there.
set(CPACK_PRE_BUILD_SCRIPTS ${PALUMEK_PACKAGING_DIR}/MoveToGames.cmake)
# The libraries the program links decide the dependencies (dpkg-shlibdeps).
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# SDL2_mixer is not linked but loaded by its soname once the game runs
# (src/backend/sdl/audio/MixerLibrary.cpp), where dpkg-shlibdeps cannot see it: it is named
# here, at the version that brought the newest of its functions the game calls
# (Mix_MusicDuration, Mix_GetMusicPosition). CPack adds the linked libraries to it.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libsdl2-mixer-2.0-0 (>= 2.6.0)")
# The faces the window was drawn with are matched to these: "MS Sans Serif" is the bitmap
# face of fonts-wine (Tahoma, then Liberation Sans, where it has no strike), "Perpetua"
# Liberation Serif; without any font the texts are drawn in the program's own plain face.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-wine, fonts-dejavu-core, fonts-liberation2")
include(CPack)
