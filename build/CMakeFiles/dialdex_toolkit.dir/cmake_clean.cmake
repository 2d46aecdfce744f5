file(REMOVE_RECURSE
  "CMakeFiles/dialdex_toolkit.dir/toolkit/placeholder.cpp.o"
  "CMakeFiles/dialdex_toolkit.dir/toolkit/placeholder.cpp.o.d"
  "libdialdex_toolkit.a"
  "libdialdex_toolkit.pdb"
)

# Per-language clean rules from dependency scanning.
foreach(lang CXX)
  include(CMakeFiles/dialdex_toolkit.dir/cmake_clean_${lang}.cmake OPTIONAL)
endforeach()
