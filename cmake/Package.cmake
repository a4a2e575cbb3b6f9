# The Debian package of what `cmake --install` puts in place: cpack -G DEB.
# Its dependencies come from the shared libraries the program links
# (dpkg-shlibdeps), plus the fonts the editor draws with.
set(CPACK_PACKAGE_NAME tessel)
set(CPACK_PACKAGE_VENDOR "Tessel")
set(CPACK_PACKAGE_CONTACT "Tessel developers <tessel@tessel.example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "source-code editor with colour syntax highlighting")
# The languages as the README lists them (scripts/check_install.sh compares).
string(JOIN "\n" CPACK_PACKAGE_DESCRIPTION
  "Tessel opens one source file at a time and shows it with colour syntax"
  "highlighting: C, C++, C#, Java; Basic dialects; HTML, XML and server pages;"
  "plain text; and JavaScript, TypeScript, Go, Rust, Kotlin, Swift, Objective-C,"
  "Scala, CSS, Python, shell, Perl, Ruby, CMake, Makefiles, Meson, YAML, TOML,"
  "Dockerfiles, JSON, SQL, Markdown, Lua, TeX, R, PHP, INI-style files and diffs."
  "It finds and replaces, jumps by outline, line number and bookmark, and opens"
  "its own .csp projects and desktop project files.")
set(CPACK_PACKAGE_INSTALL_DIRECTORY tessel)
set(CPACK_GENERATOR DEB)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION editors)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-liberation, fonts-dejavu-core")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "xdg-utils")
include(CPack)
