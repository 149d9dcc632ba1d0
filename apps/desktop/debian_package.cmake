# One Debian package holds both programs with everything install_desktop_program installs.
# Its dependencies are the libraries dpkg-shlibdeps finds in the binaries, and Qt's platform
# plugins, which Qt loads at run time and no binary names.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME tapsmith-polesmith)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "The Tapsmith and Polesmith developers")
set(CPACK_PACKAGE_CONTACT "The Tapsmith and Polesmith developers")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "digital-filter design: equiripple FIR (Tapsmith) and IIR (Polesmith)")
# The extended description: lines of at most 80 characters, as dpkg shows them.
string(CONCAT CPACK_PACKAGE_DESCRIPTION
  "Tapsmith designs equiripple linear-phase FIR filters by the Remez exchange;\n"
  "Polesmith designs IIR filters from Butterworth, Chebyshev or elliptic\n"
  "prototypes through the bilinear transform. Both round the coefficients to the\n"
  "target's precision, show the response of the rounded filter and save the\n"
  "coefficients as a listing for C/C++, MATLAB or a free form.")
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION science)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE ${DESKTOP_PROGRAM_HOMEPAGE})
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS qt6-qpa-plugins)
include(CPack)
