file(REMOVE_RECURSE
  "CMakeFiles/dialdex-config.dir/config/main.cpp.o"
  "CMakeFiles/dialdex-config.dir/config/main.cpp.o.d"
  "bin/dialdex-config"
  "bin/dialdex-config.pdb"
)

# Per-language clean rules from dependency scanning.
foreach(lang CXX)
  include(CMakeFiles/dialdex-config.dir/cmake_clean_${lang}.cmake OPTIONAL)
endforeach()
