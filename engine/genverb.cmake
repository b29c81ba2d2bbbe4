# English generation: the verb group (auxiliary slots, tense, aspect, voice,
# modality, negation and requests).
set(ENGINE_GENVERB_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/src/gen/gen_aux.cpp
  ${CMAKE_CURRENT_LIST_DIR}/src/gen/gen_verb.cpp
)
set(ENGINE_GENVERB_TESTS
  ${CMAKE_CURRENT_LIST_DIR}/tests/gen_verb_test.cpp
)
set(ENGINE_GENVERB_FUZZ_TESTS
  ${CMAKE_CURRENT_LIST_DIR}/tests/gen_verb_fuzz_test.cpp
)
# Real sentences compile their dictionaries from data/base.src with the
# dictionary build, so they have a test program of their own.
welm_test(engine_genverb_text_tests LABEL engine genverb
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/tests/gen_verb_text_test.cpp
  DEPS engine dicbuild platform_base)
