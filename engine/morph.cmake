# The morphological lattice, the phrase candidates and the phrase chain.
set(ENGINE_MOR_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/src/morph/mor_lattice.cpp
  ${CMAKE_CURRENT_LIST_DIR}/src/morph/mor_phrase.cpp
  ${CMAKE_CURRENT_LIST_DIR}/src/morph/mor_dic.cpp
  ${CMAKE_CURRENT_LIST_DIR}/src/morph/mor_wordlist.cpp
  ${CMAKE_CURRENT_LIST_DIR}/src/morph/kana_match.cpp
  ${CMAKE_CURRENT_LIST_DIR}/src/morph/mor_kana.cpp
)
set(ENGINE_MOR_TESTS
  ${CMAKE_CURRENT_LIST_DIR}/tests/mor_lattice_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tests/mor_phrase_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tests/kana_test.cpp
)
# Arbitrary input: also run under AddressSanitizer.
set(ENGINE_MOR_FUZZ_TESTS
  ${CMAKE_CURRENT_LIST_DIR}/tests/mor_fuzz_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tests/kana_fuzz_test.cpp
)
# The morphology over system dictionaries compiled from data/morph_fixture.src
# with the dictionary build's compiler.
welm_test(engine_mordic_tests LABEL engine fuzz
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/tests/mor_dic_test.cpp
  DEPS engine dicbuild platform_base)
