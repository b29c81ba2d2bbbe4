# Queries and edits of a finished translation: candidate lists, choices with
# regeneration, learning, forms, part-of-speech names, stored analyses.
set(ENGINE_QUERY_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/src/query/trn_query.cpp
)
set(ENGINE_QUERY_TESTS
  ${CMAKE_CURRENT_LIST_DIR}/tests/trn_query_test.cpp
)
set(ENGINE_QUERY_FUZZ_TESTS
  ${CMAKE_CURRENT_LIST_DIR}/tests/trn_query_fuzz_test.cpp
)
# The tests compile their dictionaries with the dictionary build; the test
# program is made after this fragment is read.
cmake_language(DEFER CALL target_link_libraries engine_query_tests PRIVATE dicbuild platform_base)
