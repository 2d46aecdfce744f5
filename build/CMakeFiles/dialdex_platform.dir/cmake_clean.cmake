file(REMOVE_RECURSE
  "CMakeFiles/dialdex_platform.dir/platform/crt.cpp.o"
  "CMakeFiles/dialdex_platform.dir/platform/crt.cpp.o.d"
  "CMakeFiles/dialdex_platform.dir/platform/halt.cpp.o"
  "CMakeFiles/dialdex_platform.dir/platform/halt.cpp.o.d"
  "CMakeFiles/dialdex_platform.dir/platform/machine.cpp.o"
  "CMakeFiles/dialdex_platform.dir/platform/machine.cpp.o.d"
  "libdialdex_platform.a"
  "libdialdex_platform.pdb"
)

# Per-language clean rules from dependency scanning.
foreach(lang CXX)
  include(CMakeFiles/dialdex_platform.dir/cmake_clean_${lang}.cmake OPTIONAL)
endforeach()
