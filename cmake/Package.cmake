# The manual pages, the AppStream metainfo, and the Debian package (scripts/package.sh: cpack -G DEB
# in a Release build): pagelark_<version>_amd64.deb, its Depends found by dpkg-shlibdeps.
install(FILES ${CMAKE_SOURCE_DIR}/docs/man/pagelark-cli.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
if(PAGELARK_BUILD_GUI)
  install(FILES ${CMAKE_SOURCE_DIR}/docs/man/pagelark.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
  install(FILES ${CMAKE_SOURCE_DIR}/assets/pagelark.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo
    RENAME org.example.pagelark.metainfo.xml)
endif()

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME pagelark)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "The Pagelark developers")
set(CPACK_PACKAGE_CONTACT "The Pagelark developers <pagelark@example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "reader for long plain-text Chinese novels")
# The long description; cpack puts the summary above it as the first line.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "Pagelark shows a .txt book (GBK, UTF-8 or UTF-16) as framed paper pages, keeps
bookmarks and the last page read for every book, finds text and chapters,
converts between Simplified and Traditional Chinese and saves pages as
pictures. Its interface is in Chinese. The companion pagelark-cli prints a
book's encoding, pages, chapters and search hits.")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION text)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "${PAGELARK_HOME_PAGE}")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Beyond the libraries: the X11 platform plugin of Qt, a Song face for the pages, and the data of
# the script conversion; the Chinese button texts and the home page's opener are welcome.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins, fonts-arphic-uming | fonts-noto-cjk, libopencc-data")
# The fallback faces draw what the page face lacks (Extension B, emoji); the reader runs without them.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-translations-l10n, xdg-utils, fonts-hanazono, fonts-noto-color-emoji")
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGE_INSTALL_DIRECTORY /usr)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
include(CPack)
