# The Debian package (cpack -G DEB, see tools/make-deb.sh): everything the install rules put
# in the tree, under /usr, with the dependencies dpkg-shlibdeps finds in the programs.
set(MARVIK_DOC_DIR ${CMAKE_INSTALL_DATADIR}/doc/marvik32)

# Debian's machine-readable copyright file, its licence text taken from LICENSE.
file(READ ${CMAKE_SOURCE_DIR}/LICENSE licence)
string(REGEX REPLACE "^MIT License\n\n[^\n]*\n\n" "" licence "${licence}")
string(REGEX REPLACE "\n+$" "" licence "${licence}")
string(REPLACE "\n\n" "\n.\n" licence "${licence}")
string(REPLACE "\n" "\n " licence " ${licence}")
file(WRITE ${CMAKE_BINARY_DIR}/package/copyright
    "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/\n"
    "Upstream-Name: Marvik32\n\n"
    "Files: *\nCopyright: 2027 The Marvik32 developers\nLicense: Expat\n${licence}\n")
install(FILES ${CMAKE_BINARY_DIR}/package/copyright DESTINATION ${MARVIK_DOC_DIR})
# The changelog, compressed as Debian keeps it (no name or time in the gzip header).
add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/package/changelog.gz
    COMMAND gzip -9n -c ${CMAKE_SOURCE_DIR}/data/debian/changelog
        > ${CMAKE_BINARY_DIR}/package/changelog.gz
    DEPENDS ${CMAKE_SOURCE_DIR}/data/debian/changelog)
add_custom_target(marvik_changelog ALL DEPENDS ${CMAKE_BINARY_DIR}/package/changelog.gz)
install(FILES ${CMAKE_BINARY_DIR}/package/changelog.gz DESTINATION ${MARVIK_DOC_DIR})

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME marvik32)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "The Marvik32 developers <developers@marvik32.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "viewer and calculator for circuit-simulation results")
# cpack puts the summary first and indents the paragraphs as the control file wants them.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "Marvik32 loads the rawfiles a circuit simulator writes and works on their
vectors with a shell-like command language and whole-vector expressions.
It draws graphs on linear, logarithmic, polar and Smith grids, with zoom and
read-out, and tabulates Fourier harmonics and THD.

The package holds the window program marvik32, the terminal program marvik,
the circuit simulator korva32 and the Python module marvik.")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION science)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The picture module is loaded by path from /usr/lib/marvik: dpkg-shlibdeps must not look
# for a package providing it.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS ${CMAKE_BINARY_DIR})
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "python3, python3-numpy")
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS OFF)
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
include(CPack)
