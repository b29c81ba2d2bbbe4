# Word output: the English tree into the words of the result block.
set(ENGINE_WORDOUT_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/src/gen/out_words.cpp
)
set(ENGINE_WORDOUT_TESTS
  ${CMAKE_CURRENT_LIST_DIR}/tests/out_words_test.cpp
)
