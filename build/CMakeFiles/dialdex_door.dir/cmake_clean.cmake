file(REMOVE_RECURSE
  "CMakeFiles/dialdex_door.dir/door/placeholder.cpp.o"
  "CMakeFiles/dialdex_door.dir/door/placeholder.cpp.o.d"
  "libdialdex_door.a"
  "libdialdex_door.pdb"
)

# Per-language clean rules from dependency scanning.
foreach(lang CXX)
  include(CMakeFiles/dialdex_door.dir/cmake_clean_${lang}.cmake OPTIONAL)
endforeach()
