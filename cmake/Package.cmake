# The Debian package, made by `cpack` in a build folder (scripts/package.sh does it all).

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME velmora)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "The Velmora developers")
set(CPACK_PACKAGE_CONTACT
    "Velmora maintainers <maintainers@users.noreply.c-seed-76684a6a.example>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "skinnable analog clock that floats on the desktop")
set(CPACK_PACKAGE_DESCRIPTION
    "Velmora shows an analog clock on the desktop: a round face picture and three
hands, with nothing around them. The clock can be dragged, kept above other
windows, resized and recoloured in a settings dialog that previews each
change at once. Faces are square bitmaps; users add their own beside the
ones that come with the program.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Qt's own texts (a field's context menu, a box's buttons) in the interface's language; the
# libraries found by shlibdeps are added to it.
set(CPACK_DEBIAN_PACKAGE_DEPENDS qt6-translations-l10n)
# Qt's Wayland platform, for a Wayland session without an X display.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS qt6-wayland)
set(CPACK_DEBIAN_COMPRESSION_TYPE xz)
include(CPack)
