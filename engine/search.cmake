# The structure search of the analysis: the parse driver and its budgets, the
# structure builders, case-slot fitting, costs and the best-analysis store,
# and the analysis state.
set(ENGINE_SEARCH_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/src/analysis/prs_search.cpp
  ${CMAKE_CURRENT_LIST_DIR}/src/analysis/prs_build.cpp
  ${CMAKE_CURRENT_LIST_DIR}/src/analysis/prs_slot.cpp
  ${CMAKE_CURRENT_LIST_DIR}/src/analysis/prs_eval.cpp
  ${CMAKE_CURRENT_LIST_DIR}/src/analysis/prs_state.cpp
  ${CMAKE_CURRENT_LIST_DIR}/src/analysis/prs_merge.cpp
)
# The tests compile their dictionaries from data/base.src with the dictionary
# build's compiler, so they link it and get their own target here.
set(ENGINE_SEARCH_TESTS)
set(ENGINE_SEARCH_FUZZ_TESTS)
welm_test(engine_search_tests LABEL engine search
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/tests/prs_search_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tests/prs_search_budget_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tests/prs_cost_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tests/prs_fit_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tests/prs_retry_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tests/prs_builders_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tests/prs_cost_memo_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tests/prs_merge_test.cpp
  DEPS engine dicbuild platform_base)
# Random sentences: also run under AddressSanitizer.
welm_test(engine_search_fuzz_tests LABEL engine search fuzz
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/tests/prs_search_fuzz_test.cpp
  DEPS engine dicbuild platform_base)
