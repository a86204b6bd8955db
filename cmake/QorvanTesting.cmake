# A database test runs twice: on a fresh SQLite file and on the PostgreSQL
# server that scripts/test.sh starts on loopback (QORVAN_TEST_PG_* variables).
function(qorvan_add_test name)
  cmake_parse_arguments(T "DB" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE Qt6::Test ${T_LIBS})
  # the recording message sink that window tests share
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR}/client/framework/tests)
  set(env "QT_QPA_PLATFORM=offscreen")
  if(T_DB)
    target_link_libraries(${name} PRIVATE qorvan_testsupport)
    foreach(engine sqlite postgresql)
      add_test(NAME ${name}_${engine} COMMAND ${name})
      set_tests_properties(${name}_${engine} PROPERTIES
        ENVIRONMENT "${env};QORVAN_TEST_ENGINE=${engine}" TIMEOUT 600)
    endforeach()
  else()
    add_test(NAME ${name} COMMAND ${name})
    set_tests_properties(${name} PROPERTIES ENVIRONMENT "${env}" TIMEOUT 600)
  endif()
endfunction()
