# Numeric, date, time and name expressions: recogniser, grammars and renderers.
set(ENGINE_NUM_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/src/num/num_keywords.cpp
  ${CMAKE_CURRENT_LIST_DIR}/src/num/num_rules.cpp
  ${CMAKE_CURRENT_LIST_DIR}/src/num/num_recognize.cpp
  ${CMAKE_CURRENT_LIST_DIR}/src/num/num_render.cpp
)
set(ENGINE_NUM_TESTS
  ${CMAKE_CURRENT_LIST_DIR}/tests/num_render_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tests/num_recognize_test.cpp
)
