add_test([=[Smoke.ProgramsStartAndEnd]=]  /work/main/build/bin/e2e_tests [==[--gtest_filter=Smoke.ProgramsStartAndEnd]==] --gtest_also_run_disabled_tests)
set_tests_properties([=[Smoke.ProgramsStartAndEnd]=]  PROPERTIES WORKING_DIRECTORY /work/main/build/tests SKIP_REGULAR_EXPRESSION [==[\[  SKIPPED \]]==] LABELS e2e TIMEOUT 120)
set(  e2e_tests_TESTS Smoke.ProgramsStartAndEnd)
