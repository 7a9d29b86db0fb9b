# make package: one .deb of both programs and their desktop files. Dependencies come from
# dpkg-shlibdeps; binaries are stripped; man pages and the changelog arrive compressed.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME korvadovava-rozodaze)
set(CPACK_PACKAGE_VENDOR Veltrane)
set(CPACK_PACKAGE_CONTACT "Veltrane <support@veltrane.example>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "design download configuration files (.ZDC) for PLCs")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "The designer prepares download configuration files for the field download
tool of programmable logic controllers. A .ZDC file embeds the operating
system, boot, binary library, application and font files, the options and
communication settings the field tool must use, and the PLC unique IDs it may
be loaded into; it is also the design document that the designer opens again.

The command-line tool zdc makes and inspects the same files for scripted and
batch work.")
set(CPACK_PACKAGE_HOMEPAGE_URL https://www.veltrane.example)
set(CPACK_DEBIAN_PACKAGE_SECTION electronics)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_PACKAGE_DIRECTORY ${CMAKE_BINARY_DIR}/package)
include(CPack)
