# heist_layer(name DEPS ...): one static library from every .cpp under the folder
# `name`. A folder with no sources yet is an interface library, so that the
# layers above can already link to it.
function(heist_layer name)
  cmake_parse_arguments(L "" "" "DEPS" ${ARGN})
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/${name}/*.cpp")
  if(srcs)
    add_library(heist_${name} STATIC ${srcs})
    target_include_directories(heist_${name} PUBLIC "${CMAKE_SOURCE_DIR}")
    target_link_libraries(heist_${name} PUBLIC ${L_DEPS})
  else()
    add_library(heist_${name} INTERFACE)
    target_include_directories(heist_${name} INTERFACE "${CMAKE_SOURCE_DIR}")
    target_link_libraries(heist_${name} INTERFACE ${L_DEPS})
  endif()
endfunction()

# heist_test_folder(name DEPS ...): one GoogleTest executable from every .cpp
# under tests/<name>, registered with CTest and labelled by the folder.
function(heist_test_folder name)
  cmake_parse_arguments(T "" "" "DEPS" ${ARGN})
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/tests/${name}/*.cpp")
  if(NOT srcs)
    return()
  endif()
  add_executable(test_${name} ${srcs})
  # DEPS name the folder's own layer and the test support it uses.
  target_link_libraries(test_${name} PRIVATE ${T_DEPS} GTest::gtest GTest::gmock GTest::gtest_main)
  add_test(NAME ${name} COMMAND test_${name} --gtest_brief=1)
  set_tests_properties(${name} PROPERTIES LABELS ${name} TIMEOUT 600
    ENVIRONMENT "HEIST_ASSETS_DIR=${CMAKE_SOURCE_DIR}/assets")
endfunction()
