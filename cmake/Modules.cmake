# skylance_module(NAME <lib> [DEPS <targets...>] [PRIVATE_DEPS <targets...>])
# Builds every .cpp below the calling folder into one static library. Headers are
# included from the src/ root: #include "engine/scene/GameObject.h".
function(skylance_module)
  cmake_parse_arguments(M "" "NAME" "DEPS;PRIVATE_DEPS;EXCLUDE" ${ARGN})
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  foreach(ex ${M_EXCLUDE})
    list(FILTER srcs EXCLUDE REGEX "${ex}")
  endforeach()
  if(srcs)
    add_library(${M_NAME} STATIC ${srcs})
    target_include_directories(${M_NAME} PUBLIC ${CMAKE_SOURCE_DIR}/src)
    target_link_libraries(${M_NAME} PUBLIC ${M_DEPS} PRIVATE ${M_PRIVATE_DEPS})
    # The game's libraries call each other both ways (the flow starts the server
    # client, the server client reports back to the flow); repeat the cycle often
    # enough on the link line that an object pulled in late still finds its symbols.
    set_property(TARGET ${M_NAME} PROPERTY LINK_INTERFACE_MULTIPLICITY 4)
  else()
    add_library(${M_NAME} INTERFACE)
    target_include_directories(${M_NAME} INTERFACE ${CMAKE_SOURCE_DIR}/src)
    target_link_libraries(${M_NAME} INTERFACE ${M_DEPS})
  endif()
endfunction()

# Adds every direct subfolder of DIR that has a CMakeLists.txt, in the order
# listed in DIR/modules.txt when present (dependency order), then the rest.
function(skylance_add_module_dirs dir)
  set(order "")
  if(EXISTS ${dir}/modules.txt)
    file(STRINGS ${dir}/modules.txt order REGEX "^[A-Za-z0-9_]+$")
  endif()
  file(GLOB children RELATIVE ${dir} ${dir}/*)
  list(SORT children)
  foreach(c ${children})
    if(NOT c IN_LIST order)
      list(APPEND order ${c})
    endif()
  endforeach()
  foreach(c ${order})
    if(IS_DIRECTORY ${dir}/${c} AND EXISTS ${dir}/${c}/CMakeLists.txt)
      add_subdirectory(${dir}/${c})
    endif()
  endforeach()
endfunction()

# skylance_tests(NAME <name> DEPS <targets...> [LABELS <labels>])
# One GoogleTest binary per tests/ folder; every *_test.cpp below it.
function(skylance_tests)
  cmake_parse_arguments(T "" "NAME" "DEPS;LABELS" ${ARGN})
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*_test.cpp)
  if(NOT srcs)
    return()
  endif()
  add_executable(test_${T_NAME} ${srcs})
  target_link_libraries(test_${T_NAME} PRIVATE ${T_DEPS} GTest::gtest GTest::gtest_main)
  target_include_directories(test_${T_NAME} PRIVATE ${CMAKE_SOURCE_DIR}/tests)
  target_compile_definitions(test_${T_NAME} PRIVATE
    SKYLANCE_SOURCE_DIR="${CMAKE_SOURCE_DIR}" SKYLANCE_BINARY_DIR="${CMAKE_BINARY_DIR}")
  include(GoogleTest)
  gtest_discover_tests(test_${T_NAME} DISCOVERY_TIMEOUT 60
    PROPERTIES LABELS "${T_NAME};${T_LABELS}" ENVIRONMENT "SKYLANCE_HEADLESS=1")
endfunction()
