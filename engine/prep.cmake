# Phrase preparation: positions and alternatives, chain rewriting,
# function-word features, node splits, quantities.
set(ENGINE_PREP_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/src/analysis/prs_prepare.cpp
  ${CMAKE_CURRENT_LIST_DIR}/src/analysis/prs_rewrite.cpp
  ${CMAKE_CURRENT_LIST_DIR}/src/analysis/prs_funcword.cpp
  ${CMAKE_CURRENT_LIST_DIR}/src/analysis/prs_split.cpp
  ${CMAKE_CURRENT_LIST_DIR}/src/analysis/prs_finish.cpp
)
set(ENGINE_PREP_TESTS
  ${CMAKE_CURRENT_LIST_DIR}/tests/prs_prepare_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tests/prs_features_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tests/prs_split_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tests/prs_rewrite_test.cpp
)
set(ENGINE_PREP_FUZZ_TESTS
  ${CMAKE_CURRENT_LIST_DIR}/tests/prs_prep_fuzz_test.cpp
)
