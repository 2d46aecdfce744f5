# Optimised and hardened by default: a tree configured without a build type
# is built as Release, and the optimised types take the distribution's
# hardening flags (dpkg-buildflags with every hardening feature: fortified
# string and memory calls, stack protector, PIE, read-only relocations bound
# at start). Sanitizer and fuzz builds keep their own flags.
if(NOT CMAKE_BUILD_TYPE AND NOT CMAKE_CONFIGURATION_TYPES)
  set(CMAKE_BUILD_TYPE Release CACHE STRING "Debug, Release, RelWithDebInfo or MinSizeRel" FORCE)
endif()
set(CMAKE_POSITION_INDEPENDENT_CODE ON)

# Where dpkg-buildflags is missing, the same features by hand.
set(dialdex_hardening_cxx "-O2 -fstack-protector-strong -fstack-clash-protection -Wformat -Werror=format-security")
set(dialdex_hardening_cpp "-D_FORTIFY_SOURCE=2")
set(dialdex_hardening_ld "-pie -Wl,-z,relro -Wl,-z,now")

function(dialdex_buildflag name out)
  execute_process(COMMAND ${CMAKE_COMMAND} -E env DEB_BUILD_MAINT_OPTIONS=hardening=+all
                          ${DPKG_BUILDFLAGS} --get ${name}
                  OUTPUT_VARIABLE value OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE failed)
  if(NOT failed)
    set(${out} "${value}" PARENT_SCOPE)
  endif()
endfunction()

find_program(DPKG_BUILDFLAGS dpkg-buildflags)
if(DPKG_BUILDFLAGS)
  dialdex_buildflag(CXXFLAGS dialdex_hardening_cxx)
  dialdex_buildflag(CPPFLAGS dialdex_hardening_cpp)
  dialdex_buildflag(LDFLAGS dialdex_hardening_ld)
  # The debug information is RelWithDebInfo's business. The path maps go:
  # the tests find their fixtures by __FILE__.
  string(REGEX REPLACE "(^| )-g( |$)" " " dialdex_hardening_cxx "${dialdex_hardening_cxx}")
  string(REGEX REPLACE "-f[a-z]*-prefix-map=[^ ]*" "" dialdex_hardening_cxx "${dialdex_hardening_cxx}")
endif()

if(NOT DIALDEX_SANITIZE AND NOT DIALDEX_FUZZ)
  set(CMAKE_CXX_FLAGS_RELEASE "${dialdex_hardening_cxx} ${dialdex_hardening_cpp} -DNDEBUG")
  set(CMAKE_CXX_FLAGS_RELWITHDEBINFO "-g ${dialdex_hardening_cxx} ${dialdex_hardening_cpp} -DNDEBUG")
  foreach(type RELEASE RELWITHDEBINFO)
    set(CMAKE_EXE_LINKER_FLAGS_${type} "${dialdex_hardening_ld}")
  endforeach()
endif()
