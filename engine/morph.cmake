# The morphological lattice, the phrase candidates and the phrase chain.
set(ENGINE_MOR_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/src/mor_lattice.cpp
  ${CMAKE_CURRENT_LIST_DIR}/src/mor_phrase.cpp
  ${CMAKE_CURRENT_LIST_DIR}/src/mor_wordlist.cpp
)
set(ENGINE_MOR_TESTS
  ${CMAKE_CURRENT_LIST_DIR}/tests/mor_lattice_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tests/mor_phrase_test.cpp
)
# Arbitrary input: also run under AddressSanitizer.
set(ENGINE_MOR_FUZZ_TESTS
  ${CMAKE_CURRENT_LIST_DIR}/tests/mor_fuzz_test.cpp
)
