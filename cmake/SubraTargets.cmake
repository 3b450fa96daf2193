# SPDX-License-Identifier: MIT
# Shared compile settings and helpers for the project's targets.

add_library(subra_warnings INTERFACE)
target_compile_options(subra_warnings INTERFACE -Wall -Wextra)
# Shadowing: clang reports a field or parameter that hides a base class's field; GCC has no such
# check and reports a local that hides another local or a parameter instead.
if(CMAKE_CXX_COMPILER_ID MATCHES "Clang")
  target_compile_options(subra_warnings INTERFACE -Wshadow-field)
elseif(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  target_compile_options(subra_warnings INTERFACE -Wshadow=local)
endif()
if(SUBRA_WERROR)
  target_compile_options(subra_warnings INTERFACE -Werror)
endif()

if(SUBRA_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined -fno-sanitize-recover=all)
endif()
if(SUBRA_TSAN)
  add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
  add_link_options(-fsanitize=thread)
endif()

# subra_add_subdirectories(): adds every direct subfolder that has a CMakeLists.txt.
function(subra_add_subdirectories)
  file(GLOB children RELATIVE ${CMAKE_CURRENT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR}/*)
  list(SORT children)
  foreach(child ${children})
    if(IS_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}/${child}
       AND EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${child}/CMakeLists.txt)
      add_subdirectory(${child})
    endif()
  endforeach()
endfunction()

# subra_gtest(NAME SOURCES a.cpp b.cpp LIBS lib1 lib2)
# One GoogleTest program; each of its tests becomes a CTest test.
function(subra_gtest name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gtest_main subra_warnings)
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60
                       PROPERTIES TIMEOUT 600)
endfunction()

# subra_benchmark(NAME SOURCES a.cpp LIBS lib1)
function(subra_benchmark name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} benchmark::benchmark subra_warnings)
endfunction()

# The library that gives the plugin its editor (MakeGraphics): the off-screen editor unless a
# window binding is present: Linux builds open it in X11 windows where Xlib is found.
if(NOT DEFINED SUBRA_EDITOR_PLATFORM)
  find_package(X11)
  if(X11_FOUND AND NOT APPLE)
    set(SUBRA_EDITOR_PLATFORM subra_editor_platform_x11)
  else()
    set(SUBRA_EDITOR_PLATFORM subra_editor_platform_offscreen)
  endif()
endif()

# subra_add_plugin(target binding_target)
# Builds the ZT Subra plugin class against one host binding. The binding's include directory
# provides IAudioPluginBinding.h, so the plugin's code is the same for every binding.
function(subra_add_plugin target binding)
  set(dir ${PROJECT_SOURCE_DIR}/plugin)
  add_library(${target} STATIC
    ${dir}/Subra.cpp
    ${dir}/SubraBufferSize.cpp
    ${dir}/SubraEditorLayout.cpp
    ${dir}/SubraProcessBlock.cpp)
  target_include_directories(${target} PUBLIC ${dir})
  target_link_libraries(${target} PUBLIC ${binding} subra_plugin_info subra_dsp subra_partials
                        ${SUBRA_EDITOR_PLATFORM} PRIVATE subra_warnings)
endfunction()
