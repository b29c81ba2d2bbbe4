# English generation: driver, sentences, clauses, subjects and pronouns.
set(ENGINE_GENCLAUSE_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/src/gen/gen_clause.cpp
  ${CMAKE_CURRENT_LIST_DIR}/src/gen/gen_sentence.cpp
  ${CMAKE_CURRENT_LIST_DIR}/src/gen/gen_subject.cpp
)
# The generation tests compile their dictionaries from data/base.src with the
# dictionary build, so they have a test program of their own.
set(ENGINE_GENCLAUSE_TESTS)
set(ENGINE_GENCLAUSE_FUZZ_TESTS)
welm_test(engine_genclause_tests LABEL engine genclause
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/tests/gen_clause_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tests/gen_clause_tree_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tests/gen_sentences_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tests/gen_supplied_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tests/gen_experiencer_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tests/gen_quantity_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tests/gen_aspect_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tests/gen_reports_test.cpp
    # Lines of messages: clauses joined by conjunctive particles, two sentences.
    ${CMAKE_CURRENT_LIST_DIR}/tests/gen_message_lines_test.cpp
    # Everyday sentences a user types, beside messages.
    ${CMAKE_CURRENT_LIST_DIR}/tests/prs_everyday_test.cpp
    # Sentences whose English turns on the analysis.
    ${CMAKE_CURRENT_LIST_DIR}/tests/prs_sentences_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tests/prs_messages_test.cpp
    # Verbal nouns under the light constructions of messages.
    ${CMAKE_CURRENT_LIST_DIR}/tests/gen_verbal_noun_test.cpp
    # Labels and settings of software text.
    ${CMAKE_CURRENT_LIST_DIR}/tests/gen_labels_test.cpp
    # Compounds of software text.
    ${CMAKE_CURRENT_LIST_DIR}/tests/prs_compounds_test.cpp
  DEPS engine dicbuild platform_base)
# Random analyses: also run under AddressSanitizer.
welm_test(engine_genclause_fuzz_tests LABEL engine genclause fuzz
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/tests/gen_clause_fuzz_test.cpp
  DEPS engine dicbuild platform_base)
