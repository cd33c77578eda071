# Installed layout and the Debian package (Linux build with the UI).
#
#   bin/quiva            -> ../lib/quiva/quiva
#   bin/quiva-scan
#   lib/quiva/quiva      the window; its click sound is UI/soui2.mp3 beside it
#   lib/quiva/UI         -> ../../share/quiva/UI
#   lib/quiva/uninstall  only in the Debian package: removes the package
#   share/quiva/         UI/soui2.mp3, image/4.png; the menu entry starts the
#                        program here, where the logo's relative path resolves
#   share/applications, share/icons/hicolor, share/metainfo, share/man/man1,
#   share/doc/quiva
if(NOT TARGET quiva OR NOT TARGET quiva-scan)
  return()
endif()

set(QUIVA_APP_ID example.tambo.quiva)
set(QUIVA_PACKAGING_DIR ${CMAKE_SOURCE_DIR}/packaging)

install(TARGETS quiva RUNTIME DESTINATION lib/quiva)
install(TARGETS quiva-scan RUNTIME DESTINATION bin)
install(DIRECTORY ${CMAKE_SOURCE_DIR}/resources/UI ${CMAKE_SOURCE_DIR}/resources/image
        DESTINATION share/quiva)

# Paths that depend on the prefix are written at install time, so that
# `cmake --install --prefix` and CPack (which installs into /usr) both get theirs.
set(QUIVA_INSTALL_LINKS_AND_ENTRY [[
  set(root "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}")
  file(MAKE_DIRECTORY "${root}/bin" "${root}/lib/quiva" "${root}/share/applications")
  file(CREATE_LINK ../lib/quiva/quiva "${root}/bin/quiva" SYMBOLIC)
  file(CREATE_LINK ../../share/quiva/UI "${root}/lib/quiva/UI" SYMBOLIC)
  set(QUIVA_DATA_DIR "${CMAKE_INSTALL_PREFIX}/share/quiva")
  message(STATUS "Installing: ${root}/share/applications/quiva.desktop")
  configure_file("@template@" "${root}/share/applications/quiva.desktop" @ONLY)
]])
string(REPLACE "@template@" "${QUIVA_PACKAGING_DIR}/quiva.desktop.in"
       QUIVA_INSTALL_LINKS_AND_ENTRY "${QUIVA_INSTALL_LINKS_AND_ENTRY}")
install(CODE "${QUIVA_INSTALL_LINKS_AND_ENTRY}")

foreach(size 48 128)
  install(FILES ${QUIVA_PACKAGING_DIR}/icons/${size}x${size}/quiva.png
          DESTINATION share/icons/hicolor/${size}x${size}/apps)
endforeach()
install(FILES ${CMAKE_SOURCE_DIR}/resources/image/4.png
        DESTINATION share/icons/hicolor/256x256/apps RENAME quiva.png)
install(FILES ${QUIVA_PACKAGING_DIR}/icons/quiva.svg DESTINATION share/icons/hicolor/scalable/apps)

# The version comes from project(); the release date goes with it.
set(QUIVA_RELEASE_DATE 2026-12-15)
execute_process(COMMAND date -u -R -d ${QUIVA_RELEASE_DATE}
                OUTPUT_VARIABLE QUIVA_RELEASE_DATE_RFC2822 OUTPUT_STRIP_TRAILING_WHITESPACE)
set(QUIVA_CONTACT "TAMBO工坊 <quiva@tambo.example>")
set(generated ${CMAKE_BINARY_DIR}/packaging)
foreach(doc ${QUIVA_APP_ID}.metainfo.xml man/quiva.1 man/quiva-scan.1 changelog)
  configure_file(${QUIVA_PACKAGING_DIR}/${doc}.in ${generated}/${doc} @ONLY)
endforeach()
install(FILES ${generated}/${QUIVA_APP_ID}.metainfo.xml DESTINATION share/metainfo)

# Manual pages and the changelog compressed as Debian expects them.
set(compressed)
foreach(doc man/quiva.1 man/quiva-scan.1 changelog)
  add_custom_command(OUTPUT ${generated}/${doc}.gz
    COMMAND gzip -9 -n -f -k ${generated}/${doc}
    DEPENDS ${generated}/${doc} VERBATIM)
  list(APPEND compressed ${generated}/${doc}.gz)
endforeach()
add_custom_target(quiva_packaging_docs ALL DEPENDS ${compressed})
install(FILES ${generated}/man/quiva.1.gz ${generated}/man/quiva-scan.1.gz DESTINATION share/man/man1)
install(FILES ${generated}/changelog.gz ${QUIVA_PACKAGING_DIR}/copyright DESTINATION share/doc/quiva)

# Only the package gets an uninstaller beside the program; a plain
# `cmake --install` leaves the About page to its own removal script.
install(PROGRAMS ${QUIVA_PACKAGING_DIR}/uninstall DESTINATION lib/quiva
        COMPONENT package_uninstaller EXCLUDE_FROM_ALL)

set(CPACK_GENERATOR DEB)
set(CPACK_COMPONENTS_ALL Unspecified package_uninstaller)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_GROUPING ALL_COMPONENTS_IN_ONE)
set(CPACK_PACKAGE_NAME quiva)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "TAMBO工坊")
set(CPACK_PACKAGE_CONTACT "${QUIVA_CONTACT}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "system toolbox: hardware, disk usage and network monitor")
set(CPACK_PACKAGE_DESCRIPTION
  "QUIVA is a desktop system toolbox with a Chinese, green-on-black interface.\n"
  "It shows the machine's hardware with a configuration grade, measures disk\n"
  "usage in parallel with a size tree, a donut chart and file actions, and\n"
  "monitors network speed and latency live. quiva-scan is its disk scan on the\n"
  "command line.")
string(JOIN "" CPACK_PACKAGE_DESCRIPTION ${CPACK_PACKAGE_DESCRIPTION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_INSTALL_PREFIX /usr)
set(CPACK_SET_DESTDIR ON)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Needed at run time but invisible to dpkg-shlibdeps: Qt's media backend
# loads the plugins, the latency probe runs ping, and the interface's Chinese
# texts need a font that has them (scripts/check-clean-root checks every glyph)
# and Qt's own translations for the standard buttons of the boxes.
set(CPACK_DEBIAN_PACKAGE_DEPENDS
  "gstreamer1.0-plugins-base, gstreamer1.0-plugins-good, iputils-ping, fonts-noto-cjk | fonts-wqy-microhei, qt6-translations-l10n")
# xdg-open opens files from the disk page; pkexec lets the uninstaller ask for
# the administrator's password; the emoji font draws the file and folder marks.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "xdg-utils, pkexec, fonts-noto-color-emoji")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_OUTPUT_FILE_PREFIX ${CMAKE_BINARY_DIR})
include(CPack)
