# Translation options, the keyed record store and English word forms.
set(ENGINE_WF_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/src/translate/opt.cpp
  ${CMAKE_CURRENT_LIST_DIR}/src/store/ks.cpp
  ${CMAKE_CURRENT_LIST_DIR}/src/gen/wf.cpp
)
set(ENGINE_WF_TESTS
  ${CMAKE_CURRENT_LIST_DIR}/tests/opt_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tests/wf_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tests/ks_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tests/ks_crash_test.cpp
)
# Damaged files: also run under AddressSanitizer (labels engine fuzz).
set(ENGINE_WF_FUZZ_TESTS
  ${CMAKE_CURRENT_LIST_DIR}/tests/ks_fuzz_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tests/wf_fuzz_test.cpp
)
# The writer that the keyed-store crash test kills (ks_crash_test runs it).
set(ENGINE_WF_HELPERS
  ${CMAKE_CURRENT_LIST_DIR}/tests/ks_crash_writer.cpp
)
