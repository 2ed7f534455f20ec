# What `cmake --install` and CPack put where: the programs, their man pages (with the version of
# project(), gzipped as Debian wants them), bash completion, the documents and the sample font;
# and the Debian package of them, `cpack -G DEB` in a build configured with -DKESTROW_STATIC=OFF.
include(GNUInstallDirs)

# The committed pages name the version as @PROJECT_VERSION@ on their .TH line, so that it is kept
# in one place. gzip -n leaves out the name and time, so the same page gives the same bytes.
set(KESTROW_MAN_PAGES)
foreach(program IN LISTS KESTROW_PROGRAMS)
  configure_file(man/${program}.1 man/${program}.1 @ONLY)
  add_custom_command(OUTPUT man/${program}.1.gz
                     COMMAND gzip -9nkf ${program}.1
                     DEPENDS ${CMAKE_CURRENT_BINARY_DIR}/man/${program}.1
                     WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}/man VERBATIM)
  list(APPEND KESTROW_MAN_PAGES ${CMAKE_CURRENT_BINARY_DIR}/man/${program}.1.gz)
endforeach()

# The Debian changelog, named changelog.gz as a native version (no Debian revision) has it.
configure_file(packaging/changelog.in packaging/changelog @ONLY)
add_custom_command(OUTPUT packaging/changelog.gz
                   COMMAND gzip -9nkf changelog
                   DEPENDS ${CMAKE_CURRENT_BINARY_DIR}/packaging/changelog
                   WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}/packaging VERBATIM)
add_custom_target(kestrow_documents ALL DEPENDS ${KESTROW_MAN_PAGES} packaging/changelog.gz)

install(TARGETS ${KESTROW_PROGRAMS} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${KESTROW_MAN_PAGES} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
# One script completes both programs; bash-completion loads it by either command's name.
foreach(program IN LISTS KESTROW_PROGRAMS)
  install(FILES packaging/bash-completion/kestrow
          DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions RENAME ${program})
endforeach()
install(FILES README.md packaging/copyright ${CMAKE_CURRENT_BINARY_DIR}/packaging/changelog.gz
        DESTINATION ${CMAKE_INSTALL_DOCDIR})
# The documents README.md links to, in docs/ beside it as in the sources, so that its links hold.
install(FILES docs/manual.md docs/design.md docs/fontx2.md DESTINATION ${CMAKE_INSTALL_DOCDIR}/docs)
# The font of `kestrow --help`'s first example and the program that draws a text as firmware
# does, where Debian keeps a package's examples.
install(FILES examples/sample.bdf examples/draw_text.c DESTINATION ${CMAKE_INSTALL_DOCDIR}/examples)

set(CPACK_PACKAGE_NAME kestrow)
set(CPACK_PACKAGE_VENDOR "the kestrow developers")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "convert bitmap and outline fonts into FONTX2 font files")
set(CPACK_PACKAGE_DESCRIPTION
    "kestrow converts BDF and PCF bitmap fonts and TrueType and OpenType fonts\n"
    "into FONTX2 font files with Shift_JIS codes, the format that LCD and\n"
    "microcontroller projects load Japanese text from, and can cut a font down to\n"
    "the characters of a text. kestrow-dump checks a FONTX2 file or a pair of them\n"
    "and draws its glyphs or a text as text, as a PNG or as a C header.")
string(REPLACE ";" "" CPACK_PACKAGE_DESCRIPTION "${CPACK_PACKAGE_DESCRIPTION}")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "The kestrow developers <kestrow@users.noreply.invalid>")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
configure_file(packaging/strip_programs.cmake.in packaging/strip_programs.cmake @ONLY)
set(CPACK_PRE_BUILD_SCRIPTS ${CMAKE_CURRENT_BINARY_DIR}/packaging/strip_programs.cmake)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
    WORLD_READ WORLD_EXECUTE)
set(CPACK_GENERATOR DEB)
set(CPACK_SOURCE_GENERATOR "")
# A Debian package holds no copies of the libraries Debian ships (see docs/manual.md, "Install").
set(KESTROW_STATIC_LINK OFF)
if((KESTROW_STATIC OR KESTROW_STATIC_DUMP) AND NOT KESTROW_SANITIZE AND NOT KESTROW_FUZZ)
  set(KESTROW_STATIC_LINK ON)
endif()
configure_file(packaging/cpack_checks.cmake.in packaging/cpack_checks.cmake @ONLY)
set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_CURRENT_BINARY_DIR}/packaging/cpack_checks.cmake)
include(CPack)
