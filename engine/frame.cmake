# The frame of one translation: input preparation, templates, the driver,
# the result block, analysis pools and node entries, the English output tree.
set(ENGINE_FRAME_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/src/translate/tpl.cpp
  ${CMAKE_CURRENT_LIST_DIR}/src/translate/trn_input.cpp
  ${CMAKE_CURRENT_LIST_DIR}/src/translate/trn_driver.cpp
  ${CMAKE_CURRENT_LIST_DIR}/src/translate/out_result.cpp
  ${CMAKE_CURRENT_LIST_DIR}/src/gen/gen_tree.cpp
  ${CMAKE_CURRENT_LIST_DIR}/src/analysis/prs_pool.cpp
  ${CMAKE_CURRENT_LIST_DIR}/src/analysis/prs_entry.cpp
  ${CMAKE_CURRENT_LIST_DIR}/src/analysis/hdl_source.cpp
  ${CMAKE_CURRENT_LIST_DIR}/src/analysis/cf_special.cpp
)
set(ENGINE_FRAME_TESTS
  ${CMAKE_CURRENT_LIST_DIR}/tests/trn_driver_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tests/trn_input_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tests/tpl_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tests/out_result_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tests/gen_tree_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tests/prs_pool_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tests/prs_entry_test.cpp
)
set(ENGINE_FRAME_FUZZ_TESTS
  ${CMAKE_CURRENT_LIST_DIR}/tests/frame_fuzz_test.cpp
)
