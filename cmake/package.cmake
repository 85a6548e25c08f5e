# `cpack -G DEB` in the build folder makes mok2dump_<version>_<arch>.deb from
# what cmake/install.cmake installs, plus the two files Debian requires in the
# documentation folder: the copyright file and the changelog.

set(MOK2_PACKAGE_MAINTAINER "mok2dump team <mok2dump-team@example.org>"
    CACHE STRING "The Maintainer field of the Debian package: a name and an address")

# debian/copyright in the machine-readable form, its licence text taken from
# LICENSE so that there is one copy of it.
file(STRINGS LICENSE licence_lines)
list(GET licence_lines 2 copyright_line)
string(REGEX REPLACE "^Copyright \\(c\\) " "" copyright_holder "${copyright_line}")
list(SUBLIST licence_lines 4 -1 permission_lines)
set(licence_text "")
foreach(line IN LISTS permission_lines)
  if(line STREQUAL "")
    string(APPEND licence_text "\n .")
  else()
    string(APPEND licence_text "\n ${line}")
  endif()
endforeach()
file(CONFIGURE OUTPUT packaging/copyright CONTENT
"Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/
Upstream-Name: ${PROJECT_NAME}

Files: *
Copyright: ${copyright_holder}
License: Expat${licence_text}
")

# A native package's changelog, gzipped without a time stamp as Debian wants.
configure_file(packaging/changelog.in packaging/changelog @ONLY)
set(changelog_gz ${CMAKE_BINARY_DIR}/packaging/changelog.gz)
add_custom_command(OUTPUT ${changelog_gz}
  COMMAND sh -c "gzip -9n -c changelog > changelog.gz"
  DEPENDS ${CMAKE_BINARY_DIR}/packaging/changelog
  WORKING_DIRECTORY ${CMAKE_BINARY_DIR}/packaging
  VERBATIM)
add_custom_target(changelog ALL DEPENDS ${changelog_gz})
install(FILES ${CMAKE_BINARY_DIR}/packaging/copyright ${changelog_gz} DESTINATION ${CMAKE_INSTALL_DOCDIR})

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME ${PROJECT_NAME})
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "mok2dump team")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${MOK2_PACKAGE_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "sprite viewer, exporter and modding toolkit for Mokkalith 2
mok2dump shows the 460 sprites of the DOS game Mokkalith 2 on an emulated
16-colour EGA screen, in the game's ten palettes, and writes them as 4-bit
BMP files, faithful to the original DOS program byte for byte.

Run with a command, it is a modder's toolkit: it exports the sprites as
indexed PNG that keeps the game's colour numbers, writes the palettes for
GIMP and other editors, lays the sprites out on a sheet with a JSON atlas,
and puts edited pictures back into the game's archive.

mok2demo makes a demo game folder of its own art for trying it out.")
include(CPack)
