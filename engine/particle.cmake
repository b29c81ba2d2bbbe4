# Case-particle equivalents and the learning dictionary.
set(ENGINE_PARTICLE_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/src/analysis/cf_particle.cpp
  ${CMAKE_CURRENT_LIST_DIR}/src/query/lrn.cpp
)
set(ENGINE_PARTICLE_TESTS
  ${CMAKE_CURRENT_LIST_DIR}/tests/cf_particle_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tests/lrn_test.cpp
)
# Particles that a dictionary defines, over dictionaries compiled with the
# dictionary build's compiler.
welm_test(engine_particle_dic_tests LABEL engine particle
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/tests/cf_particle_dic_test.cpp
  DEPS engine dicbuild platform_base)
