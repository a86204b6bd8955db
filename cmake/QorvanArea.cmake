include(GNUInstallDirs)
# libdatrix and the Modules folder: the client's own, not for other programs
set(QORVAN_INSTALL_PRIVATE_LIBDIR ${CMAKE_INSTALL_LIBDIR}/qorvan)

# The schema and demo scripts of an area, installed for the administrator to
# read as share/qorvan/<kind>/<ORDER>-<name>/ (the programs carry their own
# copy as resources).
function(qorvan_install_sql kind order name)
  install(DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}/${kind}/ DESTINATION ${CMAKE_INSTALL_DATADIR}/qorvan/${kind}/${order}-${name}
    FILES_MATCHING PATTERN "*.sql")
endfunction()

# One area of the client: its library, its schema and demo scripts (every
# schema/*.sql and demo/*.sql, as resources under /schema/<ORDER>-<name> and
# /demo/<ORDER>-<name>; ORDER sets the order in which areas upgrade), and its
# tests folder when there is one.
#   qorvan_add_area(production ORDER 60 SOURCES a.h a.cpp … [DEPENDS lib …])
function(qorvan_add_area name)
  cmake_parse_arguments(A "" "ORDER" "SOURCES;DEPENDS" ${ARGN})
  if(NOT A_ORDER)
    message(FATAL_ERROR "qorvan_add_area(${name}): ORDER is required")
  endif()
  set(lib qorvan_${name})
  add_library(${lib} STATIC ${A_SOURCES})
  target_include_directories(${lib} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
  target_link_libraries(${lib} PUBLIC qorvan_framework ${A_DEPENDS})
  target_compile_definitions(${lib} PRIVATE ${QORVAN_STRICT_DEFS})
  foreach(kind schema demo)
    file(GLOB files RELATIVE ${CMAKE_CURRENT_SOURCE_DIR} CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${kind}/*.sql)
    list(SORT files)
    if(files)
      qt_add_resources(${lib} ${lib}_${kind} PREFIX /${kind}/${A_ORDER}-${name} BASE ${kind} FILES ${files})
      qorvan_install_sql(${kind} ${A_ORDER} ${name})
    endif()
  endforeach()
  if(EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/tests/CMakeLists.txt)
    add_subdirectory(tests)
  endif()
endfunction()
