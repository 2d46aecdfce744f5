file(REMOVE_RECURSE
  "CMakeFiles/dialdex.dir/door/main.cpp.o"
  "CMakeFiles/dialdex.dir/door/main.cpp.o.d"
  "bin/dialdex"
  "bin/dialdex.pdb"
)

# Per-language clean rules from dependency scanning.
foreach(lang CXX)
  include(CMakeFiles/dialdex.dir/cmake_clean_${lang}.cmake OPTIONAL)
endforeach()
