file(REMOVE_RECURSE
  "CMakeFiles/dialdex_config.dir/config/placeholder.cpp.o"
  "CMakeFiles/dialdex_config.dir/config/placeholder.cpp.o.d"
  "libdialdex_config.a"
  "libdialdex_config.pdb"
)

# Per-language clean rules from dependency scanning.
foreach(lang CXX)
  include(CMakeFiles/dialdex_config.dir/cmake_clean_${lang}.cmake OPTIONAL)
endforeach()
