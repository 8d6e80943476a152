# What `cmake --install` puts where, and the Debian package `cpack -G DEB`
# makes of it. A native build installs the installer, its man page, the
# documents and the examples; a cross build for Windows installs the assembled
# sample disk whole, installer.exe on it, and the documents.
include(GNUInstallDirs)
set(KIT_PACKAGE tamber-install-kit)
set(KIT_DOC_DIR ${CMAKE_INSTALL_DATAROOTDIR}/doc/${KIT_PACKAGE})

if(WIN32)
  # The disk as the build assembled it (GRPLINK.EXE and the programs on it), and
  # installer.exe beside its install.inf, where it is started from. The documents
  # keep their places relative to each other, so that their links hold.
  install(DIRECTORY ${PROJECT_BINARY_DIR}/examples/disk/ DESTINATION disk)
  if(TARGET installer)
    install(TARGETS installer RUNTIME DESTINATION disk)
  endif()
  install(FILES ${PROJECT_SOURCE_DIR}/README.md DESTINATION .)
  install(FILES ${PROJECT_SOURCE_DIR}/docs/script-reference.md DESTINATION docs)
  return()
endif()

install(TARGETS installer RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

# Man pages are installed compressed, as Debian keeps them.
find_program(KIT_GZIP gzip)
set(KIT_MAN_PAGE ${PROJECT_SOURCE_DIR}/docs/installer.1)
if(KIT_GZIP)
  set(KIT_MAN_PAGE ${PROJECT_BINARY_DIR}/installer.1.gz)
  add_custom_command(
    OUTPUT ${KIT_MAN_PAGE}
    COMMAND ${KIT_GZIP} -9 -n -c ${PROJECT_SOURCE_DIR}/docs/installer.1 > ${KIT_MAN_PAGE}
    DEPENDS ${PROJECT_SOURCE_DIR}/docs/installer.1
    VERBATIM)
  add_custom_target(man_page ALL DEPENDS ${KIT_MAN_PAGE})
endif()
install(FILES ${KIT_MAN_PAGE} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

# The documents keep the source tree's places below the documentation folder,
# so that their links lead to installed files: README.md (without the parts
# about the source tree), docs/script-reference.md, and under examples/ the
# sample disk's install.inf, its answers file and the reference's example
# scripts. The copyright file and the changelog are Debian's.
set(KIT_PACKAGE_DOCS ${PROJECT_BINARY_DIR}/package-docs)
add_custom_command(
  OUTPUT ${KIT_PACKAGE_DOCS}/README.md
  COMMAND ${CMAKE_COMMAND} -DREADME=${PROJECT_SOURCE_DIR}/README.md
          -DREFERENCE=${PROJECT_SOURCE_DIR}/docs/script-reference.md -DOUT=${KIT_PACKAGE_DOCS}
          -P ${PROJECT_SOURCE_DIR}/cmake/package_docs.cmake
  DEPENDS ${PROJECT_SOURCE_DIR}/README.md ${PROJECT_SOURCE_DIR}/docs/script-reference.md
          ${PROJECT_SOURCE_DIR}/cmake/package_docs.cmake
  VERBATIM)
set(KIT_CHANGELOG ${PROJECT_SOURCE_DIR}/cmake/debian/changelog)
set(KIT_DOC_OUTPUTS ${KIT_PACKAGE_DOCS}/README.md)
if(KIT_GZIP)
  set(KIT_CHANGELOG ${PROJECT_BINARY_DIR}/changelog.gz)
  add_custom_command(
    OUTPUT ${KIT_CHANGELOG}
    COMMAND ${KIT_GZIP} -9 -n -c ${PROJECT_SOURCE_DIR}/cmake/debian/changelog > ${KIT_CHANGELOG}
    DEPENDS ${PROJECT_SOURCE_DIR}/cmake/debian/changelog
    VERBATIM)
  list(APPEND KIT_DOC_OUTPUTS ${KIT_CHANGELOG})
endif()
add_custom_target(package_docs ALL DEPENDS ${KIT_DOC_OUTPUTS})
install(FILES ${KIT_PACKAGE_DOCS}/README.md ${PROJECT_SOURCE_DIR}/cmake/debian/copyright
              ${KIT_CHANGELOG}
        DESTINATION ${KIT_DOC_DIR})
install(FILES ${PROJECT_SOURCE_DIR}/docs/script-reference.md DESTINATION ${KIT_DOC_DIR}/docs)
install(FILES ${PROJECT_SOURCE_DIR}/examples/answers.txt DESTINATION ${KIT_DOC_DIR}/examples)
install(FILES ${PROJECT_SOURCE_DIR}/examples/disk/install.inf
        DESTINATION ${KIT_DOC_DIR}/examples/disk)
install(DIRECTORY ${KIT_PACKAGE_DOCS}/reference/ DESTINATION ${KIT_DOC_DIR}/examples/reference)

set(CPACK_PACKAGE_NAME ${KIT_PACKAGE})
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Tamber")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Tamber installation kit: carries out install.inf scripts")
# One text, its lines short enough for Debian's tools.
string(CONCAT CPACK_PACKAGE_DESCRIPTION
    "The installer of the Tamber graphics applications: a text-mode program that\n"
    "carries out an installation script, install.inf, from an installation disk.\n"
    "It shows the script's screens, asks its questions, checks directories and\n"
    "free space, makes directory trees, runs command lines through a command\n"
    "processor, merges WIN.INI and points LHARC.PIF at the installed archiver.\n"
    "DOS drive letters are mapped to folders (DOS_DRIVES), and installer --check\n"
    "reports the traps of a script without running it.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "Tamber installation kit team <kit@tamber.invalid>")
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
# The libraries the program links, found by dpkg-shlibdeps when it is
# there; else the ones every Debian system has.
find_program(KIT_SHLIBDEPS dpkg-shlibdeps)
if(KIT_SHLIBDEPS)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
else()
  set(CPACK_DEBIAN_PACKAGE_DEPENDS "libc6, libstdc++6, libgcc-s1")
endif()
set(CPACK_STRIP_FILES ON)
set(CPACK_GENERATOR DEB)
include(CPack)
