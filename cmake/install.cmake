# What `cmake --install` puts under the prefix, and the Debian package made
# of it (`cmake --build build --target deb`). The package installs under /usr
# with its settings in /etc, and the docs use those paths; a source install
# under another prefix has the same layout, its settings in PREFIX/etc.
set(DIALDEX_ADAPTER_DIR lib/dialdex/adapters)
set(DIALDEX_DOC_DIR share/doc/dialdex)
set(DIALDEX_MAINTAINER "dialdex maintainers <dialdex@example.org>"
    CACHE STRING "The package's maintainer, as Name <address>")

install(TARGETS dialdex dialdex-config dialdex-session dialdex-monitor dosadapt dialdex-call RUNTIME DESTINATION bin)
foreach(extra dialdex-list)
  # Programs that other parts of the tree may add.
  if(TARGET ${extra})
    install(TARGETS ${extra} RUNTIME DESTINATION bin)
  endif()
endforeach()

# The adapters find dosadapt beside themselves.
install(PROGRAMS adapters/ARJ.EXE adapters/PKZIP.EXE adapters/LHA.EXE adapters/DSZ.COM
        DESTINATION ${DIALDEX_ADAPTER_DIR})
file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/install-links)
file(CREATE_LINK ../../../bin/dosadapt ${CMAKE_BINARY_DIR}/install-links/dosadapt SYMBOLIC)
install(FILES ${CMAKE_BINARY_DIR}/install-links/dosadapt DESTINATION ${DIALDEX_ADAPTER_DIR})
install(PROGRAMS examples/telnet-node DESTINATION lib/dialdex)

# The node script's and the refresh timer's settings: /etc beside a prefix
# /usr (the package's, also when CPack installs it into its staging root),
# PREFIX/etc for any other, as the script itself looks for them. DESTDIR is
# added by file(INSTALL).
install(CODE "
  if(CMAKE_INSTALL_PREFIX MATCHES \"(^|/)usr/?$\")
    string(REGEX REPLACE \"usr/?$\" \"etc\" dialdex_etc \"\${CMAKE_INSTALL_PREFIX}\")
  else()
    set(dialdex_etc \"\${CMAKE_INSTALL_PREFIX}/etc\")
  endif()
  file(INSTALL DESTINATION \"\${dialdex_etc}/dialdex\" TYPE FILE
       FILES \"${CMAKE_SOURCE_DIR}/examples/telnet-node.conf\" \"${CMAKE_SOURCE_DIR}/packaging/dialdex-list.conf\")
")

# dialdex-list refresh on a timer: the units ship off (the sysop enables the
# timer), its settings beside the node script's (above), the cron line for a
# board without systemd among the examples.
install(FILES packaging/dialdex-list.service packaging/dialdex-list.timer DESTINATION lib/systemd/system)
install(FILES packaging/dialdex-list.cron DESTINATION ${DIALDEX_DOC_DIR}/examples)

# Man pages and the changelog go in compressed, as Debian has them; they are
# made with the programs.
set(DIALDEX_GZ_DIR ${CMAKE_BINARY_DIR}/install-gz)
configure_file(packaging/changelog.in ${CMAKE_BINARY_DIR}/install-docs/changelog @ONLY)
file(GLOB man_pages CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/man/*.1)
set(gz_outputs)
foreach(plain ${man_pages} ${CMAKE_BINARY_DIR}/install-docs/changelog)
  get_filename_component(name ${plain} NAME)
  set(gz ${DIALDEX_GZ_DIR}/${name}.gz)
  add_custom_command(OUTPUT ${gz}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${DIALDEX_GZ_DIR}
    COMMAND sh -c "gzip -9nc \"$1\" >\"$2\"" sh ${plain} ${gz}
    DEPENDS ${plain} VERBATIM)
  list(APPEND gz_outputs ${gz})
endforeach()
add_custom_target(dialdex_compressed_docs ALL DEPENDS ${gz_outputs})
add_dependencies(programs dialdex_compressed_docs)
list(FILTER gz_outputs EXCLUDE REGEX "/changelog\\.gz$")
install(FILES ${gz_outputs} DESTINATION share/man/man1)
install(FILES ${DIALDEX_GZ_DIR}/changelog.gz packaging/copyright DESTINATION ${DIALDEX_DOC_DIR})

# The README's links stay good beside it.
install(FILES README.md DESTINATION ${DIALDEX_DOC_DIR})
file(GLOB doc_pages CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/docs/*.md)
install(FILES ${doc_pages} DESTINATION ${DIALDEX_DOC_DIR}/docs)
install(FILES adapters/README.md DESTINATION ${DIALDEX_DOC_DIR}/adapters)
install(FILES examples/dialdex.socket examples/dialdex@.service examples/inetd.conf examples/logrotate
        DESTINATION ${DIALDEX_DOC_DIR}/examples)

# The tree's demo board finds the adapters in the tree; the installed one
# names the package's (the field holds 35 characters, so no longer prefix
# fits in every case: under another prefix the sysop sets it).
file(READ ${CMAKE_SOURCE_DIR}/demo/DIALDEX.CFG demo_cfg)
string(REPLACE "..\\ADAPTERS\\" "/USR/LIB/DIALDEX/ADAPTERS/" demo_cfg "${demo_cfg}")
string(REPLACE "\r" "" demo_cfg "${demo_cfg}")
file(CONFIGURE OUTPUT ${CMAKE_BINARY_DIR}/install-demo/DIALDEX.CFG CONTENT "${demo_cfg}" @ONLY NEWLINE_STYLE DOS)
install(FILES ${CMAKE_BINARY_DIR}/install-demo/DIALDEX.CFG demo/DIALDEX.DAT demo/DOOR32.SYS
              demo/dialdex-session.cfg
        DESTINATION share/dialdex/demo)

# Installing and packaging take what is built; the deb target builds the
# programs only (not the tests), in parallel with `--build … -j`.
set(CMAKE_SKIP_INSTALL_ALL_DEPENDENCY ON)
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME dialdex)
set(CPACK_PACKAGE_VENDOR dialdex)
set(CPACK_PACKAGE_CONTACT "${DIALDEX_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "BBS list door and its configuration program")
set(CPACK_PACKAGE_DESCRIPTION "A bulletin-board list door: callers page through a shared directory of
other boards, look at one in full, search, add, edit and kill entries, and
download a packed list. With its configuration program, a launcher that runs
it from a BBS host's DOOR32.SYS, a live monitor of a node's screen, a list
tool, and a telnet caller for Linux that takes Zmodem downloads.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The libraries' packages, found by dpkg-shlibdeps from the programs.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The List command's archivers and transfer driver; telnetd for the node
# script of the examples.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "arj, zip, jlha-utils, lrzsz")
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "inetutils-telnetd, update-inetd")
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA "${CMAKE_SOURCE_DIR}/packaging/conffiles;${CMAKE_SOURCE_DIR}/packaging/postinst;${CMAKE_SOURCE_DIR}/packaging/prerm;${CMAKE_SOURCE_DIR}/packaging/postrm")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
include(CPack)

add_custom_target(deb
  COMMAND ${CMAKE_CPACK_COMMAND} -G DEB --config ${CMAKE_BINARY_DIR}/CPackConfig.cmake
  WORKING_DIRECTORY ${CMAKE_BINARY_DIR}
  COMMENT "The Debian package of the programs"
  VERBATIM)
add_dependencies(deb programs)
