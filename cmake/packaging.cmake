# What `cmake --install` puts where, and the Debian package `cpack -G DEB`
# makes of it. A native build installs the installer, its man page and the
# script reference; a cross build for Windows installs GRPLINK, the sample
# disk and the documents.
include(GNUInstallDirs)
set(KIT_PACKAGE tamber-install-kit)
set(KIT_DOC_DIR ${CMAKE_INSTALL_DATAROOTDIR}/doc/${KIT_PACKAGE})

if(WIN32)
  install(TARGETS grplink RUNTIME DESTINATION .)
  if(TARGET installer)
    install(TARGETS installer RUNTIME DESTINATION .)
  endif()
  install(DIRECTORY ${PROJECT_SOURCE_DIR}/examples/disk/ DESTINATION disk)
  install(FILES ${PROJECT_SOURCE_DIR}/README.md ${PROJECT_SOURCE_DIR}/docs/script-reference.md
          DESTINATION docs)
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
install(FILES ${PROJECT_SOURCE_DIR}/README.md ${PROJECT_SOURCE_DIR}/docs/script-reference.md
        DESTINATION ${KIT_DOC_DIR})

set(CPACK_PACKAGE_NAME ${KIT_PACKAGE})
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Tamber")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Tamber installation kit: carries out install.inf scripts")
set(CPACK_PACKAGE_DESCRIPTION
    "The installer of the Tamber graphics applications: a text-mode program that carries out an "
    "installation script, install.inf, with DOS drive letters mapped to folders.")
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
