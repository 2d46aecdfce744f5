file(REMOVE_RECURSE
  "CMakeFiles/dialdex_host.dir/host/placeholder.cpp.o"
  "CMakeFiles/dialdex_host.dir/host/placeholder.cpp.o.d"
  "libdialdex_host.a"
  "libdialdex_host.pdb"
)

# Per-language clean rules from dependency scanning.
foreach(lang CXX)
  include(CMakeFiles/dialdex_host.dir/cmake_clean_${lang}.cmake OPTIONAL)
endforeach()
