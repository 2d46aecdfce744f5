# What `cmake --install` puts under the prefix, and the Debian package made
# of it (`cpack -G DEB`). The package installs under /usr, and the docs use
# those paths; a source install under another prefix has the same layout.
set(DIALDEX_ADAPTER_DIR lib/dialdex/adapters)
set(DIALDEX_DOC_DIR share/doc/dialdex)

install(TARGETS dialdex dialdex-config dialdex-session dialdex-monitor dosadapt RUNTIME DESTINATION bin)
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

file(GLOB man_pages CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/man/*.1)
install(FILES ${man_pages} DESTINATION share/man/man1)

# The README's links stay good beside it.
install(FILES README.md DESTINATION ${DIALDEX_DOC_DIR})
file(GLOB doc_pages CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/docs/*.md)
install(FILES ${doc_pages} DESTINATION ${DIALDEX_DOC_DIR}/docs)
install(FILES adapters/README.md DESTINATION ${DIALDEX_DOC_DIR}/adapters)
install(FILES examples/dialdex.socket examples/dialdex@.service examples/inetd.conf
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

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME dialdex)
set(CPACK_PACKAGE_VENDOR dialdex)
set(CPACK_PACKAGE_CONTACT "dialdex maintainers <root@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "BBS list door and its configuration program")
set(CPACK_PACKAGE_DESCRIPTION
    "A bulletin-board list door: callers page through a shared directory of other boards, look at one in full, search, add, edit and kill entries, and download a packed list. With its configuration program, a launcher that runs it from a BBS host's DOOR32.SYS, and a live monitor of a node's screen.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
# The libraries' packages, found by dpkg-shlibdeps from the programs.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The List command's archivers and transfer driver; telnetd for the node
# script of the examples.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "arj, zip, jlha-utils, lrzsz")
set(CPACK_DEBIAN_PACKAGE_SUGGESTS inetutils-telnetd)
include(CPack)
