# SPDX-FileCopyrightText: 2024 Z310 configuration developers
# SPDX-License-Identifier: GPL-2.0-or-later

# The Debian package: `cmake --build <dir> --target package` or `cpack` in the build folder.
# Installed under /usr; the udev rule and the autostart entry keep their absolute places.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME z310)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_PACKAGE_CONTACT "Z310 configuration developers <z310-config@corvanta.example>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "configuration utility of the Corvanta Z310 keyboard")
# The body only: CPack puts the summary above it as the synopsis.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "Edits the five on-board profiles of the Corvanta Z310 USB gaming keyboard:\n"
    "backlight, key assignments, macros, performance settings and firmware, with a\n"
    "tray icon and profiles that follow the game in front. z310ctl does the same\n"
    "from a terminal.")
string(REPLACE ";" "" CPACK_DEBIAN_PACKAGE_DESCRIPTION "${CPACK_DEBIAN_PACKAGE_DESCRIPTION}")
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Not linked, but loaded: the X11 and Wayland platform plugins the windows need (a Wayland
# session without XWayland has only the latter); the font the skin generator draws the
# captions with when the postinst draws the skin set.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins, qt6-wayland, fonts-dejavu-core")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "udev")
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA
    ${PROJECT_SOURCE_DIR}/data/debian/postinst ${PROJECT_SOURCE_DIR}/data/debian/prerm
    ${PROJECT_SOURCE_DIR}/data/debian/postrm ${PROJECT_SOURCE_DIR}/data/debian/conffiles)
# Everything cmake --install installs but the drawn skin set, and what only the package
# installs: the generator that draws the set, lintian's overrides.
install(FILES ${PROJECT_SOURCE_DIR}/data/debian/lintian-overrides
        DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides RENAME z310
        COMPONENT package_only EXCLUDE_FROM_ALL)
set(CPACK_INSTALL_CMAKE_PROJECTS
    ${CMAKE_BINARY_DIR} z310 Unspecified /
    ${CMAKE_BINARY_DIR} z310 package_only /)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_STRIP_FILES ON)
execute_process(COMMAND dpkg --print-architecture OUTPUT_VARIABLE z310_deb_arch
                OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
if(NOT z310_deb_arch)
  set(z310_deb_arch ${CMAKE_SYSTEM_PROCESSOR})
endif()
set(CPACK_PACKAGE_FILE_NAME z310-${PROJECT_VERSION}-${z310_deb_arch})
include(CPack)
