# Segment keys: dictionary keys of a short text for registration.
set(ENGINE_SEG_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/src/query/seg_keys.cpp
)
set(ENGINE_SEG_TESTS
  ${CMAKE_CURRENT_LIST_DIR}/tests/seg_keys_test.cpp
)
# Arbitrary input: also run under AddressSanitizer.
set(ENGINE_SEG_FUZZ_TESTS
  ${CMAKE_CURRENT_LIST_DIR}/tests/seg_keys_fuzz_test.cpp
)
