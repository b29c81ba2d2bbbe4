# Inflection tables, function words and connection rules of the morphology.
set(ENGINE_INF_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/src/morph/inf_endings.cpp
  ${CMAKE_CURRENT_LIST_DIR}/src/morph/inf_funcwords.cpp
  ${CMAKE_CURRENT_LIST_DIR}/src/morph/inf_funcword.cpp
  ${CMAKE_CURRENT_LIST_DIR}/src/morph/inf_conn.cpp
  ${CMAKE_CURRENT_LIST_DIR}/src/morph/inf_conn_table.cpp
  ${CMAKE_CURRENT_LIST_DIR}/src/morph/inf_check.cpp
)
set(ENGINE_INF_TESTS
  ${CMAKE_CURRENT_LIST_DIR}/tests/inf_endings_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tests/inf_funcword_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tests/inf_conn_test.cpp
)
