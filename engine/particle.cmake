# Case-particle equivalents and the learning dictionary.
set(ENGINE_PARTICLE_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/src/cf_particle.cpp
  ${CMAKE_CURRENT_LIST_DIR}/src/lrn.cpp
)
set(ENGINE_PARTICLE_TESTS
  ${CMAKE_CURRENT_LIST_DIR}/tests/cf_particle_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tests/lrn_test.cpp
)
