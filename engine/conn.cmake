# Connective tables and the semantic category matrix.
set(ENGINE_CONN_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/src/analysis/sem_matrix.cpp
  ${CMAKE_CURRENT_LIST_DIR}/src/analysis/cnj_table.cpp
  ${CMAKE_CURRENT_LIST_DIR}/src/analysis/cnj_attr.cpp
)
set(ENGINE_CONN_TESTS
  ${CMAKE_CURRENT_LIST_DIR}/tests/sem_matrix_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tests/cnj_table_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tests/cnj_attr_test.cpp
)
