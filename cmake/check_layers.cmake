# Layering check, run by CTest:
#   cmake -DSOURCE_DIR=<checkout> -P check_layers.cmake
# The layers and what each may use are the heist_layer(name DEPS heist_x ...)
# lines of SOURCE_DIR/CMakeLists.txt (taken transitively). A file under a
# layer's folder may include only its own folder and the folders below it;
# apps/ may include every layer; tests/, bench/ and fuzz/ are not checked.
# Every upward include is reported as "file:line: ..." and the check fails.

cmake_minimum_required(VERSION 3.20)
include("${CMAKE_CURRENT_LIST_DIR}/include_line.cmake")

if(NOT SOURCE_DIR)
  message(FATAL_ERROR "check_layers: SOURCE_DIR is not set")
endif()

file(READ "${SOURCE_DIR}/CMakeLists.txt" top)
string(REGEX MATCHALL "heist_layer\\([ \t]*[a-z_]+[^)]*\\)" declarations "${top}")
set(layers "")
foreach(declaration IN LISTS declarations)
  string(REGEX REPLACE "heist_layer\\([ \t]*([a-z_]+).*" "\\1" name "${declaration}")
  string(REGEX MATCHALL "heist_[a-z_]+" deps "${declaration}")
  list(REMOVE_ITEM deps heist_layer)
  list(TRANSFORM deps REPLACE "^heist_" "")
  list(APPEND layers ${name})
  set(direct_${name} ${deps})
endforeach()
if(NOT layers)
  message(FATAL_ERROR "check_layers: no heist_layer lines in ${SOURCE_DIR}/CMakeLists.txt")
endif()

# Everything each layer may use: itself and its dependencies, transitively.
foreach(name IN LISTS layers)
  set(allowed ${name})
  set(pending ${direct_${name}})
  while(pending)
    list(POP_FRONT pending dep)
    if(NOT dep IN_LIST allowed)
      list(APPEND allowed ${dep})
      list(APPEND pending ${direct_${dep}})
    endif()
  endwhile()
  set(allowed_${name} ${allowed})
endforeach()
set(allowed_apps ${layers} apps)
set(checked ${layers} apps)
# Folders of ours that no layer may reach into.
set(known ${layers} apps tests bench fuzz)

set(failures 0)
foreach(folder IN LISTS checked)
  file(GLOB_RECURSE sources "${SOURCE_DIR}/${folder}/*.h" "${SOURCE_DIR}/${folder}/*.hpp"
       "${SOURCE_DIR}/${folder}/*.cpp" "${SOURCE_DIR}/${folder}/*.inl")
  foreach(source IN LISTS sources)
    file(READ "${source}" content)
    string(REGEX MATCHALL "#[ \t]*include[ \t]*[\"<][a-z_]+/[^\">\n]*[\">]" includes "${content}")
    foreach(include IN LISTS includes)
      string(REGEX REPLACE "#[ \t]*include[ \t]*[\"<]([a-z_]+)/.*" "\\1" target "${include}")
      if(NOT target IN_LIST known OR target IN_LIST allowed_${folder})
        continue()
      endif()
      include_line("${content}" "${include}" line)
      file(RELATIVE_PATH shown "${SOURCE_DIR}" "${source}")
      string(REPLACE ";" " " may "${allowed_${folder}}")
      message("${shown}:${line}: ${folder}/ includes ${target}/ (${include}); it may include only: ${may}")
      math(EXPR failures "${failures} + 1")
    endforeach()
  endforeach()
endforeach()

if(failures GREATER 0)
  message(FATAL_ERROR "layering: ${failures} include(s) point up or sideways")
endif()
list(LENGTH layers count)
message("layering: ${count} layers and apps/ include only what lies below them")
