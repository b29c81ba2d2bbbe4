# English generation: noun phrases, their groups and the relative words.
set(ENGINE_GENNP_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/src/gen/gen_np.cpp
  ${CMAKE_CURRENT_LIST_DIR}/src/gen/gen_group.cpp
  ${CMAKE_CURRENT_LIST_DIR}/src/gen/gen_relative.cpp
)
# The tests compile their dictionaries from data/base.src with the dictionary
# build, so the program is declared here with that library.
set(ENGINE_GENNP_TESTS)
set(ENGINE_GENNP_FUZZ_TESTS)
welm_test(engine_gennp_tests LABEL engine gennp
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/tests/gen_np_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tests/gen_np_relative_test.cpp
  DEPS engine dicbuild platform_base)
# Analyses of random shape: also run under AddressSanitizer.
welm_test(engine_gennp_fuzz_tests LABEL engine gennp fuzz
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/tests/gen_np_fuzz_test.cpp
  DEPS engine dicbuild platform_base)
