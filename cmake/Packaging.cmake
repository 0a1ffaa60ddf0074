# Installs the game's desktop integration and its documents; debian/ packages the result.
#
# What `cmake --install` puts under the prefix, besides the program (src/CMakeLists.txt: in
# CMAKE_INSTALL_BINDIR, bin/ unless told; the Debian package asks for games/):
#   share/applications/palumek.desktop           the menu entry; its StartupWMClass is the
#                                                window's class, so docks group the game with it
#   share/icons/hicolor/<n>x<n>/apps/palumek.png the icon at each size the assets hold
#   share/metainfo/<id>.metainfo.xml             the entry for software centres (AppStream)
#   share/man/man6/palumek.6.gz                  the manual page
#   share/doc/palumek/copyright, changelog.gz    the licence and the release notes, which
#                                                are debian/'s: the project keeps one of each
set(PALUMEK_PACKAGING_DIR ${PROJECT_SOURCE_DIR}/packaging)
set(PALUMEK_DEBIAN_DIR ${PROJECT_SOURCE_DIR}/debian)
# The AppStream id; the metainfo file is named after it.
set(PALUMEK_APPSTREAM_ID io.github.palumek.palumek)
set(PALUMEK_ICON_SIZES 32 48 64 128 256)

# The version has one source: project()'s is the upstream part of the newest entry of
# debian/changelog (1.0.0 of 1.0.0-1), and the configure stops where they differ.
file(STRINGS ${PALUMEK_DEBIAN_DIR}/changelog changelog_head LIMIT_COUNT 1)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${PALUMEK_DEBIAN_DIR}/changelog)
if(NOT changelog_head MATCHES "^palumek \\(([^)-]+)-[^)]+\\) ")
  message(FATAL_ERROR "debian/changelog does not start with an entry of palumek: ${changelog_head}")
endif()
if(NOT CMAKE_MATCH_1 STREQUAL PROJECT_VERSION)
  message(FATAL_ERROR "debian/changelog's newest entry is of version ${CMAKE_MATCH_1}, "
                      "the project's is ${PROJECT_VERSION}: make them agree")
endif()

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
# the same sources give the same files.
find_program(PALUMEK_GZIP gzip REQUIRED)
set(compressed_dir ${PROJECT_BINARY_DIR}/packaging)
set(compressed_files "")
foreach(doc IN ITEMS ${PALUMEK_PACKAGING_DIR}/palumek.6 ${PALUMEK_DEBIAN_DIR}/changelog)
  get_filename_component(name ${doc} NAME)
  add_custom_command(
    OUTPUT ${compressed_dir}/${name}.gz
    COMMAND ${CMAKE_COMMAND} -E copy ${doc} ${compressed_dir}/${name}
    COMMAND ${PALUMEK_GZIP} -9 -n -f ${compressed_dir}/${name}
    DEPENDS ${doc}
    COMMENT "Compressing ${name}"
    VERBATIM)
  list(APPEND compressed_files ${compressed_dir}/${name}.gz)
endforeach()
add_custom_target(palumek_docs ALL DEPENDS ${compressed_files})
install(FILES ${compressed_dir}/palumek.6.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)
install(FILES ${compressed_dir}/changelog.gz ${PALUMEK_DEBIAN_DIR}/copyright
        DESTINATION ${CMAKE_INSTALL_DOCDIR})
