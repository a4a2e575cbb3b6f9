# The Debian package of what `cmake --install` puts in place: cpack -G DEB.
# Its dependencies come from the shared libraries the program links
# (dpkg-shlibdeps), plus the fonts the editor draws with.
set(CPACK_PACKAGE_NAME tessel)
set(CPACK_PACKAGE_VENDOR "Tessel")
set(CPACK_PACKAGE_CONTACT "Tessel developers <tessel@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "source-code editor with colour syntax highlighting")
set(CPACK_PACKAGE_DESCRIPTION
    "Tessel opens one source file at a time and shows it with colour syntax highlighting\n(C, C++, C#, Java, Basic, HTML, XML). It finds and replaces, jumps by outline, line\nnumber and bookmark, and opens its own .csp projects and desktop project files.")
set(CPACK_PACKAGE_INSTALL_DIRECTORY tessel)
set(CPACK_GENERATOR DEB)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION editors)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-liberation, fonts-dejavu-core")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "xdg-utils")
include(CPack)
