file(REMOVE_RECURSE
  "../bin/e2e_tests"
  "../bin/e2e_tests.pdb"
  "CMakeFiles/e2e_tests.dir/e2e/smoke_test.cpp.o"
  "CMakeFiles/e2e_tests.dir/e2e/smoke_test.cpp.o.d"
  "e2e_tests[1]_tests.cmake"
)

# Per-language clean rules from dependency scanning.
foreach(lang CXX)
  include(CMakeFiles/e2e_tests.dir/cmake_clean_${lang}.cmake OPTIONAL)
endforeach()
